# The math functions of emscripten's C library that the engine and the
# model call (acos, asin, atan2, cos, exp, fmod, ilogbf, ldexp, log, pow,
# sin, tan, and what they call), compiled from its sources at -O3.
set(_musl ${EMSCRIPTEN_ROOT_PATH}/system/lib/libc/musl)
set(_math_sources)
foreach(_name pow pow_data sin cos tan acos asin atan atan2 exp exp_data log log_data fmod __sin __cos __tan
        __rem_pio2 __rem_pio2_large ldexp scalbn ilogbf __math_oflow __math_uflow __math_xflow __math_invalid
        __math_divzero)
  list(APPEND _math_sources ${_musl}/src/math/${_name}.c)
endforeach()
add_library(math_functions STATIC ${_math_sources})
target_compile_options(math_functions PRIVATE -O3 -std=c99 -w)
target_include_directories(math_functions PRIVATE ${_musl}/src/internal ${_musl}/src/include ${_musl}/arch/emscripten
                           ${_musl}/arch/generic ${EMSCRIPTEN_ROOT_PATH}/system/lib/libc)
