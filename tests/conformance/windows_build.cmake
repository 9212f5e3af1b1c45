# Configures and builds the Windows cross build, then checks that it holds the
# two DLLs, their import libraries and the Windows test programs:
#   cmake -DSOURCE_DIR=<repository> -DBINARY_DIR=<cross build> -DGENERATOR=<generator>
#         -P windows_build.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "configuring the Windows build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "building the Windows build failed")
endif()

foreach(_file bin/kestrum.dll bin/marlux.dll lib/kestrum.dll.a lib/marlux.dll.a bin/conformance_check.exe
              bin/marlux_loading.exe marlux_alone/marlux.dll marlux_alone/marlux_loading.exe)
  if(NOT EXISTS ${BINARY_DIR}/${_file})
    message(FATAL_ERROR "the Windows build has no ${_file}")
  endif()
endforeach()
if(EXISTS ${BINARY_DIR}/marlux_alone/kestrum.dll)
  message(FATAL_ERROR "marlux_alone must not hold kestrum.dll")
endif()
