# The citation file names the version that the build makes: the project()
# version of the top-level CMakeLists.txt.
#   cmake -DCITATION=CITATION.cff -DVERSION=<project version> -P citation_version.cmake
file(STRINGS ${CITATION} _lines REGEX "^version:")
list(LENGTH _lines _count)
if(NOT _count EQUAL 1)
  message(FATAL_ERROR "${CITATION}: ${_count} 'version:' lines, one expected")
endif()
if(NOT _lines MATCHES "^version: *\"?([^\" ]+)\"? *$")
  message(FATAL_ERROR "${CITATION}: cannot read the version from '${_lines}'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CITATION} says version ${CMAKE_MATCH_1}, the project is ${VERSION}: "
                      "write version: \"${VERSION}\" there (and date-released: the release's date)")
endif()
