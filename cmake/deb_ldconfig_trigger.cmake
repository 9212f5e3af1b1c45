# Run by CPack after it has made the Debian packages. A package holding a
# shared library in the loader's folders gets maintainer scripts from CPack
# that call ldconfig; a postrm script keeps a removed package's record in
# dpkg's database (state "config-files") until it is purged. Debian's way is
# the ldconfig trigger instead, which leaves nothing behind on removal: each
# such package is rebuilt with the trigger in place of the two scripts.
find_program(_dpkg_deb dpkg-deb)
if(NOT _dpkg_deb)
  message(WARNING "dpkg-deb not found: the library packages keep CPack's ldconfig scripts "
                  "(removing them leaves a record until purged)")
  return()
endif()
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _deb MATCHES "\\.deb$")
    continue()
  endif()
  set(_tree ${_deb}.tree)
  file(REMOVE_RECURSE ${_tree})
  execute_process(COMMAND ${_dpkg_deb} --raw-extract ${_deb} ${_tree} RESULT_VARIABLE _failed ERROR_VARIABLE _error)
  if(_failed)
    message(FATAL_ERROR "dpkg-deb --raw-extract ${_deb}: ${_error}")
  endif()
  set(_scripts "")
  foreach(_script postinst postrm)
    if(EXISTS ${_tree}/DEBIAN/${_script})
      file(READ ${_tree}/DEBIAN/${_script} _text)
      # Only CPack's own scripts, which call ldconfig and nothing else.
      string(REGEX REPLACE "[ \t\n]+" " " _text "${_text}")
      if(NOT _text MATCHES "^#!/bin/sh set -e if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then ldconfig fi ?$")
        message(FATAL_ERROR "${_deb}: its ${_script} does more than call ldconfig; not rewritten")
      endif()
      list(APPEND _scripts ${_tree}/DEBIAN/${_script})
    endif()
  endforeach()
  if(_scripts)
    file(REMOVE ${_scripts})
    file(WRITE ${_tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
    execute_process(COMMAND ${_dpkg_deb} --root-owner-group -Zxz --build ${_tree} ${_deb}
                    RESULT_VARIABLE _failed OUTPUT_QUIET ERROR_VARIABLE _error)
    if(_failed)
      message(FATAL_ERROR "dpkg-deb --build ${_deb}: ${_error}")
    endif()
  endif()
  file(REMOVE_RECURSE ${_tree})
endforeach()
