# The optional parts of the build. Each part's option is AUTO (the default:
# built when what it needs is found), ON (required: a missing dependency stops
# the configure with a message naming the option) or OFF. The two libraries
# need nothing but a C++ compiler and CMake.
#
#   kestrum_part(OPTION "description" DEFAULT)
#   kestrum_part_needs(OPTION FOUND "what is missing" "Debian package")
#       turns the part off (AUTO) or stops the configure (ON) when FOUND is false.

function(kestrum_part option description default)
  set(${option} ${default} CACHE STRING "${description} (AUTO, ON or OFF)")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
endfunction()

macro(kestrum_part_needs option found what package)
  if(${option} AND NOT ${found})
    if(${option} STREQUAL "AUTO")
      message(STATUS "${option}: ${what} not found (Debian package ${package}); this part is left out")
      set(${option} OFF)
    else()
      message(FATAL_ERROR "${option} is ON but ${what} was not found: install the Debian package "
                          "${package} (bash scripts/setup.sh installs it), or configure with -D${option}=OFF")
    endif()
  endif()
endmacro()
