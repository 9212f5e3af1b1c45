# Installs the two libraries and their headers, a CMake package
# (find_package(kestrum) gives kestrum::kestrum and kestrum::marlux) and
# pkg-config files (kestrum.pc, marlux.pc). The version of everything installed
# is the project's version, set once in the root CMakeLists.txt.
include(CMakePackageConfigHelpers)

# The headers' version macros must say the project's version: a configure that
# finds them different stops and names the line to change.
foreach(_header kestrum marlux)
  string(TOUPPER ${_header} _prefix)
  file(STRINGS ${PROJECT_SOURCE_DIR}/include/${_header}.h _lines
       REGEX "^#define ${_prefix}_VERSION_(MAJOR|MINOR|PATCH) ")
  foreach(_part MAJOR MINOR PATCH)
    set(_found "")
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "^#define ${_prefix}_VERSION_${_part} +([0-9]+)")
        set(_found ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(NOT _found STREQUAL "${PROJECT_VERSION_${_part}}")
      message(FATAL_ERROR "include/${_header}.h: ${_prefix}_VERSION_${_part} is '${_found}', but the "
                          "project version is ${PROJECT_VERSION}; write ${PROJECT_VERSION_${_part}} there.")
    endif()
  endforeach()
endforeach()

# Shared libraries carry the version: libkestrum.so.1 (the SONAME, the major
# version) -> libkestrum.so.1.0.0. The Windows DLLs keep their plain names,
# kestrum.dll and marlux.dll.
if(NOT WIN32)
  set_target_properties(kestrum marlux PROPERTIES VERSION ${PROJECT_VERSION}
                        SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# Components, one per Debian package (cmake/packaging.cmake): each library's
# runtime files, and the development files of both. The tools install into the
# default component.
foreach(_library kestrum marlux)
  install(TARGETS ${_library} EXPORT kestrumTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${_library}_runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${_library}_runtime
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
endforeach()

set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kestrum)
install(EXPORT kestrumTargets NAMESPACE kestrum:: DESTINATION ${_cmake_dir} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kestrumConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kestrumConfig.cmake INSTALL_DESTINATION ${_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kestrumConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kestrumConfig.cmake ${PROJECT_BINARY_DIR}/kestrumConfigVersion.cmake
  DESTINATION ${_cmake_dir} COMPONENT development)

# The .pc files name the prefix installed into, written when installing (the
# prefix of "cmake --install --prefix P" may differ from the configure's), so
# that their paths are plain ones: -I/usr/include, not a path through
# lib/pkgconfig/../... A tree moved after installing is found with
# "pkg-config --define-prefix", which derives the prefix from the file's folder.
set(PC_PREFIX @PC_PREFIX@)  # kept for the install step
foreach(_pc kestrum marlux)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${_pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${_pc}.pc.in @ONLY)
  install(CODE "
    string(REGEX REPLACE \"(.)/+$\" \"\\\\1\" PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_BINARY_DIR}/pkgconfig/${_pc}.pc.in\" \"${PROJECT_BINARY_DIR}/pkgconfig/${_pc}.pc\" @ONLY)"
    COMPONENT development)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${_pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT development)
endforeach()

# The licence and the third-party notices, in the documentation folder of an
# install (share/doc/kestrum). Each Debian package carries them in its own
# machine-readable copyright file instead (cmake/packaging.cmake).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD_PARTY.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT notices)

# After the libraries are installed straight into a system prefix (/usr or
# /usr/local, whose library folders the loader searches), the loader's cache
# is refreshed, as a package manager would: without it a program linked with
# -lkestrum fails to start until ldconfig runs. Where that cannot be done (not
# root), and for any other prefix, the install says what to do. Staged
# installs (DESTDIR, packaging) are left alone.
if(NOT WIN32 AND NOT APPLE)
  foreach(_library kestrum marlux)
    install(CODE "
      string(REGEX REPLACE \"(.)/+$\" \"\\\\1\" _prefix \"\${CMAKE_INSTALL_PREFIX}\")
      set(_libdir \"\${_prefix}/${CMAKE_INSTALL_LIBDIR}\")
      if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND NOT KESTRUM_LOADER_NOTE_GIVEN)
        set(KESTRUM_LOADER_NOTE_GIVEN TRUE)
        find_program(_ldconfig ldconfig PATHS /sbin /usr/sbin)
        if(_prefix MATCHES \"^/usr(/local)?$\")
          if(_ldconfig)
            execute_process(COMMAND \${_ldconfig} RESULT_VARIABLE _failed ERROR_QUIET)
          endif()
          if(NOT _ldconfig OR _failed)
            message(STATUS \"Run 'sudo ldconfig' once, so that programs find the libraries in \${_libdir}\")
          endif()
        else()
          message(STATUS \"\${_libdir} is not searched by the loader: run programs with \"
                         \"LD_LIBRARY_PATH=\${_libdir}, or link them with -Wl,-rpath,\${_libdir}\")
        endif()
      endif()" COMPONENT ${_library}_runtime)
  endforeach()
endif()
