# kestrum_export_only(target map): the shared library exports its one function
# and nothing else, binds its imports when it is loaded, and finds the
# libraries it needs beside itself.
function(kestrum_export_only target map)
  if(WIN32)
    # The export macro marks the one function; the compiler's runtime is linked
    # in, so the DLL needs only the system's own DLLs.
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "")
    target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -static)
  else()
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}" "LINKER:-z,now"
                        "LINKER:--as-needed")
    # Every symbol must resolve at link time. Under a sanitizer clang links
    # the sanitizer's runtime into executables only, leaving the shared
    # libraries' calls into it to the program; GCC links its runtime into the
    # shared library, so the check stays.
    if(NOT (KESTRUM_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
      target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    endif()
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${map}
                          BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  endif()
endfunction()
