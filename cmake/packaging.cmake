# Debian packages and a source tarball, with CPack:
#   cmake --build build --target package          build/packages/*.deb
#   cmake --build build --target package_source   build/packages/kestrum-<version>.tar.gz
# Packages, installing under /usr (the version is the project's):
#   libkestrum1      libkestrum.so.1, the sun's position
#   libmarlux1       libmarlux.so.1, the clear-sky spectra (needs libkestrum1)
#   libkestrum-dev   headers, the CMake package, pkg-config files, link names
#   kestrum-tools    the marlux and kestrum commands and their man pages
#   python3-kestrum  the Python modules kestrum and marlux (when the build makes them)
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VENDOR "The kestrum developers")
set(CPACK_PACKAGE_CONTACT "kestrum developers <kestrum-developers@lists.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# No summary shared by all: each package's summary is the first line of its
# component's description (a common summary would be put before every one).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kestrum_runtime marlux_runtime development)
if(KESTRUM_BUILD_TOOLS AND TARGET marlux_cli)
  list(APPEND CPACK_COMPONENTS_ALL Unspecified)
endif()
if(TARGET kestrum_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# dpkg-shlibdeps finds what the binaries need from the system; the project's
# own libraries are found in the build tree and named below.
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_EXECUTABLE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

set(_exact "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_KESTRUM_RUNTIME_PACKAGE_NAME libkestrum${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_KESTRUM_RUNTIME_PACKAGE_SECTION libs)
string(CONCAT CPACK_COMPONENT_KESTRUM_RUNTIME_DESCRIPTION
    "Sun position, air masses and day of the year for one site and instant\n"
    "The kestrum library computes the sun's refraction-corrected zenith angle and\n"
    "azimuth, the relative and the pressure-corrected air mass, and the day of the\n"
    "year, bit for bit the same on every supported platform.")

set(CPACK_DEBIAN_MARLUX_RUNTIME_PACKAGE_NAME libmarlux${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_MARLUX_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_MARLUX_RUNTIME_PACKAGE_DEPENDS "libkestrum${PROJECT_VERSION_MAJOR} ${_exact}")
string(CONCAT CPACK_COMPONENT_MARLUX_RUNTIME_DESCRIPTION
    "Clear-sky spectral irradiance in 122 bands from 0.3 to 4.0 micrometres\n"
    "The marlux library computes the extraterrestrial spectrum, the direct normal\n"
    "irradiance and the diffuse and global irradiance on a horizontal, tilted or\n"
    "sun-following surface, in energy or photon units.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkestrum-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libkestrum${PROJECT_VERSION_MAJOR} ${_exact}, libmarlux${PROJECT_VERSION_MAJOR} ${_exact}")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "Development files of the kestrum and marlux libraries\n"
    "The C headers kestrum.h and marlux.h, the CMake package (find_package(kestrum)\n"
    "gives kestrum::kestrum and kestrum::marlux) and the pkg-config files kestrum.pc\n"
    "and marlux.pc.")

set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME kestrum-tools)
# Zone names are read from the system's time-zone files.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS
    "libkestrum${PROJECT_VERSION_MAJOR} ${_exact}, libmarlux${PROJECT_VERSION_MAJOR} ${_exact}, tzdata")
string(CONCAT CPACK_COMPONENT_UNSPECIFIED_DESCRIPTION
    "The marlux and kestrum commands\n"
    "marlux prints or writes clear-sky spectra (summary, CSV, JSON, plots); kestrum\n"
    "the sun's position at one instant or over a series. Man pages included.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kestrum)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "libkestrum${PROJECT_VERSION_MAJOR} ${_exact}, libmarlux${PROJECT_VERSION_MAJOR} ${_exact}, python3-numpy, tzdata")
# The optional parts: datasets (xarray), marlux.dask and its Zarr stores
# (Dask, Zarr, and xarray, through which to_zarr writes).
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-xarray, python3-dask, python3-zarr")
if(TARGET kestrum_python)
  # The extensions are built for one interpreter version.
  string(REGEX MATCH "[0-9]+$" _py_minor ${KESTRUM_PYTHON_VERSION})
  string(REGEX MATCH "^[0-9]+" _py_major ${KESTRUM_PYTHON_VERSION})
  math(EXPR _py_next "${_py_minor} + 1")
  string(APPEND CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
         ", python3 (>= ${KESTRUM_PYTHON_VERSION}), python3 (<< ${_py_major}.${_py_next})")
endif()
string(CONCAT CPACK_COMPONENT_PYTHON_DESCRIPTION
    "Python modules for sun position and clear-sky spectra over NumPy arrays\n"
    "The modules kestrum (sun_position) and marlux (spectrum, broadband totals,\n"
    "and marlux.dask for grids spread over many processes) run the two libraries\n"
    "over broadcast NumPy arrays, every element bit for bit a direct call.")

# Every package carries the project's licence as Debian keeps it: a
# machine-readable /usr/share/doc/<package>/copyright. These files belong to
# the packages only: a plain "cmake --install" leaves them out.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _licence)
string(REGEX REPLACE "^.*Permission is hereby" "Permission is hereby" _licence "${_licence}")
string(STRIP "${_licence}" _licence)
string(REGEX REPLACE "\n\n" "\n.\n" _licence "${_licence}")
string(REPLACE "\n" "\n " EXPAT_TEXT " ${_licence}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
foreach(_component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${_component} _upper)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${_upper}_PACKAGE_NAME}
          COMPONENT ${_component} EXCLUDE_FROM_ALL)
endforeach()
# The library packages run ldconfig by Debian's trigger, not by scripts that
# would keep a removed package on record (cmake/deb_ldconfig_trigger.cmake).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_ldconfig_trigger.cmake)

# The source tarball: the files git tracks (cmake/source_package.cmake, read
# by cpack when it runs, leaves out every other one); from a tree that is no
# git checkout, the tree without build trees and outputs.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source_package.cmake)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
# The patterns are written into CPack's configuration files unquoted once
# more, hence the doubled escapes.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\\\\\1" _source_re "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${_source_re}/\\\\.git(/|$)" "^${_source_re}/build[^/]*/" "^${_source_re}/out/"
    "\\\\.swp$" "/__pycache__/")

include(CPack)
