# The header-only libraries the derived library reads and writes numbers
# with (fast_float, {fmt}), from Debian's packages, for this build: their
# own CMake files name the system's include folder, whose C library headers
# must not reach emscripten's compiler, so the build sees a folder holding
# only their headers, under the targets and package names the derived
# library asks for.
set(_headers ${CMAKE_BINARY_DIR}/header_libraries)
foreach(_library fast_float fmt)
  if(NOT EXISTS /usr/include/${_library})
    message(FATAL_ERROR "the module needs /usr/include/${_library} (Debian: libfast-float-dev libfmt-dev)")
  endif()
  file(MAKE_DIRECTORY ${_headers}/include)
  file(CREATE_LINK /usr/include/${_library} ${_headers}/include/${_library} SYMBOLIC)
endforeach()
file(WRITE ${_headers}/FastFloat/FastFloatConfig.cmake
  "if(NOT TARGET FastFloat::fast_float)\n"
  "  add_library(FastFloat::fast_float INTERFACE IMPORTED)\n"
  "  set_target_properties(FastFloat::fast_float PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_headers}/include)\n"
  "endif()\n")
file(WRITE ${_headers}/fmt/fmt-config.cmake
  "if(NOT TARGET fmt::fmt-header-only)\n"
  "  add_library(fmt::fmt-header-only INTERFACE IMPORTED)\n"
  "  set_target_properties(fmt::fmt-header-only PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_headers}/include\n"
  "                        INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)\n"
  "endif()\n")
set(FastFloat_DIR ${_headers}/FastFloat CACHE PATH "fast_float's headers for the module" FORCE)
set(fmt_DIR ${_headers}/fmt CACHE PATH "{fmt}'s headers for the module" FORCE)
