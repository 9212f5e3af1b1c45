# Checks the export and import tables of kestrum.dll and marlux.dll, as the
# toolchain's objdump prints them:
#   cmake -DOBJDUMP=<objdump> -DDLL_DIR=<directory of the DLLs> -P dll_tables.cmake
# kestrum.dll exports exactly kestrum, marlux.dll exactly marlux; marlux.dll
# imports the function kestrum from kestrum.dll; neither needs any DLL but the
# system's own.
cmake_minimum_required(VERSION 3.20)

set(_system_dlls KERNEL32.dll msvcrt.dll)

# Reads the tables of one DLL into <prefix>_EXPORTS (names),
# <prefix>_DLLS (imported DLL names) and <prefix>_FROM_<dll> (functions).
function(read_tables dll prefix)
  execute_process(COMMAND ${OBJDUMP} -p ${dll} OUTPUT_VARIABLE _text RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${dll} failed")
  endif()
  string(REPLACE ";" "," _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_section "")
  set(_exports "")
  set(_dlls "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(_section exports)
    elseif(_line MATCHES "^[ \t]*DLL Name: (.+)$")
      set(_section imports)
      set(_dll "${CMAKE_MATCH_1}")
      list(APPEND _dlls "${_dll}")
      set(_from_${_dll} "")
    elseif(_line MATCHES "^[ \t]*$" OR _line MATCHES "^[A-Z]")
      set(_section "")
    elseif(_section STREQUAL "exports" AND _line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
      list(APPEND _exports "${CMAKE_MATCH_1}")
    elseif(_section STREQUAL "imports" AND _line MATCHES "^[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+(.+)$")
      list(APPEND _from_${_dll} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${prefix}_EXPORTS "${_exports}" PARENT_SCOPE)
  set(${prefix}_DLLS "${_dlls}" PARENT_SCOPE)
  foreach(_d IN LISTS _dlls)
    set(${prefix}_FROM_${_d} "${_from_${_d}}" PARENT_SCOPE)
  endforeach()
endfunction()

set(_failures "")
# Records text as passed when the remaining arguments, an if() condition, hold.
macro(expect text)
  if(${ARGN})
    message(STATUS "ok: ${text}")
  else()
    list(APPEND _failures "${text}")
    message(STATUS "FAILED: ${text}")
  endif()
endmacro()

read_tables(${DLL_DIR}/kestrum.dll KESTRUM)
read_tables(${DLL_DIR}/marlux.dll MARLUX)

expect("kestrum.dll exports exactly kestrum (found: ${KESTRUM_EXPORTS})" "${KESTRUM_EXPORTS}" STREQUAL "kestrum")
expect("marlux.dll exports exactly marlux (found: ${MARLUX_EXPORTS})" "${MARLUX_EXPORTS}" STREQUAL "marlux")
expect("marlux.dll imports from kestrum.dll (imports: ${MARLUX_DLLS})" "kestrum.dll" IN_LIST MARLUX_DLLS)
expect("marlux.dll takes exactly the function kestrum from kestrum.dll (found: ${MARLUX_FROM_kestrum.dll})"
       "${MARLUX_FROM_kestrum.dll}" STREQUAL "kestrum")

set(_others ${KESTRUM_DLLS} ${MARLUX_DLLS})
list(REMOVE_ITEM _others kestrum.dll ${_system_dlls})
expect("the DLLs need no DLL but the system's and kestrum.dll (others: ${_others})" NOT _others)

if(_failures)
  message(FATAL_ERROR "DLL tables: ${_failures}")
endif()
