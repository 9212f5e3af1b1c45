# The optional parts of the build. Each part's option is AUTO (the default:
# built when what it needs is found), ON (required: a missing dependency stops
# the configure with a message naming the option) or OFF. The two libraries
# need nothing but a C++ compiler and CMake.
#
#   kestrum_part(OPTION "description" DEFAULT)
#   kestrum_part_needs(OPTION FOUND "what is missing" "Debian package")
#       turns the part off (AUTO) or stops the configure (ON) when FOUND is false.
#   kestrum_part_find_package(OPTION PACKAGE "Debian package")
#   kestrum_part_find_module(OPTION PKG_CONFIG_MODULE "Debian package")
#       look the dependency up, with find_package or pkg-config, while the part
#       is still in, and apply kestrum_part_needs to the result.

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

macro(kestrum_part_find_package option name package)
  if(${option})
    find_package(${name} QUIET)
    kestrum_part_needs(${option} ${name}_FOUND "${name}" ${package})
  endif()
endmacro()

macro(kestrum_part_find_module option module package)
  if(${option})
    pkg_check_modules(_part_${module} QUIET ${module})
    kestrum_part_needs(${option} _part_${module}_FOUND "${module} (pkg-config)" ${package})
  endif()
endmacro()
