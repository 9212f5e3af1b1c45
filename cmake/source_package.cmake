# Read by cpack for every package it makes (CPACK_PROJECT_CONFIG_FILE). The
# source tarball holds exactly the files git tracks: in a git checkout, every
# path git does not track (build trees, web/node_modules, dist/ wheels, a
# stray editor file) is added to the files left out. Outside a checkout (a
# tree unpacked from a tarball) the patterns of cmake/packaging.cmake apply.
if(NOT CPACK_INSTALLED_DIRECTORIES)
  return()  # a binary package
endif()
list(GET CPACK_INSTALLED_DIRECTORIES 0 _source)
find_program(_git git)
if(NOT _git OR NOT EXISTS ${_source}/.git)
  return()
endif()
# One path a line; a folder of untracked files only is named once, with a
# trailing slash. (A path with a newline in its name is not handled.)
execute_process(COMMAND ${_git} -c core.quotePath=false -C ${_source} ls-files --others --directory
                OUTPUT_VARIABLE _untracked RESULT_VARIABLE _failed ERROR_VARIABLE _error
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(_failed)
  message(FATAL_ERROR "git ls-files in ${_source} failed, so the untracked files cannot be left out: ${_error}")
endif()
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" _source_re "${_source}")
set(CPACK_IGNORE_FILES "^${_source_re}/\\.git$" "^${_source_re}/\\.git/")
string(REPLACE ";" "\\;" _untracked "${_untracked}")
string(REPLACE "\n" ";" _untracked "${_untracked}")
foreach(_path IN LISTS _untracked)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" _path_re "${_path}")
  if(_path MATCHES "/$")
    list(APPEND CPACK_IGNORE_FILES "^${_source_re}/${_path_re}")
  else()
    list(APPEND CPACK_IGNORE_FILES "^${_source_re}/${_path_re}$")
  endif()
endforeach()
