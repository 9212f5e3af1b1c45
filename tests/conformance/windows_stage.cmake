# The Windows stage of the test suite, and the one list of the Windows checks
# (scripts/windows.sh runs these tests alone): cross-builds the DLLs with
# MinGW-w64, reads their export and import tables, and runs the Windows test
# programs under Wine. Skipped when the toolchain or Wine is missing (scripts/setup.sh
# windows installs both), and left out of sanitizer builds, which do not
# change the cross build.
find_program(KESTRUM_MINGW_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++)
find_program(KESTRUM_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump)
find_program(KESTRUM_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT KESTRUM_WINE)
  find_program(KESTRUM_WINE NAMES wine64 wine)
endif()

if(KESTRUM_SANITIZE)
  return()
endif()

if(NOT KESTRUM_MINGW_CXX OR NOT KESTRUM_MINGW_OBJDUMP OR NOT KESTRUM_WINE)
  add_test(NAME windows.stage
           COMMAND ${CMAKE_COMMAND} -E echo "MinGW-w64 or Wine missing: run scripts/setup.sh windows")
  set_tests_properties(windows.stage PROPERTIES SKIP_REGULAR_EXPRESSION "missing")
  return()
endif()

# The cross build's directory; scripts/windows.sh points it elsewhere.
set(KESTRUM_WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows CACHE PATH "Directory of the Windows cross build")
set(_cross ${KESTRUM_WINDOWS_BUILD_DIR})
set(_prefix ${_cross}/wineprefix)
set(_wine ${CMAKE_CURRENT_SOURCE_DIR}/run_wine.sh ${_prefix})
file(TO_NATIVE_PATH "${CMAKE_CURRENT_SOURCE_DIR}/vectors.txt" _vectors)

add_test(NAME windows.build
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${_cross}
                 -DGENERATOR=${CMAKE_GENERATOR} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_build.cmake)
add_test(NAME windows.wineprefix COMMAND ${_wine} wineboot)
add_test(NAME windows.dll_tables
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${KESTRUM_MINGW_OBJDUMP} -DDLL_DIR=${_cross}/bin
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/dll_tables.cmake)
add_test(NAME windows.vectors COMMAND ${_wine} ${_cross}/bin/conformance_check.exe Z:${_vectors}
         WORKING_DIRECTORY ${_cross}/bin)
add_test(NAME windows.vectors_53_bit_thread_first
         COMMAND ${_wine} ${_cross}/bin/conformance_check.exe --53-bit-thread-first Z:${_vectors}
         WORKING_DIRECTORY ${_cross}/bin)
add_test(NAME windows.loader_binds_marlux_beside_kestrum
         COMMAND ${_wine} ${_cross}/bin/marlux_loading.exe . bound WORKING_DIRECTORY ${_cross}/bin)
add_test(NAME windows.loader_refuses_marlux_without_kestrum
         COMMAND ${_wine} ${_cross}/marlux_alone/marlux_loading.exe . refused
         WORKING_DIRECTORY ${_cross}/marlux_alone)

set_tests_properties(windows.build PROPERTIES FIXTURES_SETUP windows_dlls TIMEOUT 900)
set_tests_properties(windows.wineprefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
set_tests_properties(windows.dll_tables PROPERTIES FIXTURES_REQUIRED windows_dlls)
set_tests_properties(windows.vectors windows.vectors_53_bit_thread_first windows.loader_binds_marlux_beside_kestrum
                     windows.loader_refuses_marlux_without_kestrum
                     PROPERTIES FIXTURES_REQUIRED "windows_dlls;wine_prefix" TIMEOUT 300)
