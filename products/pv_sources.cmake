# Rows that turn about one axis, hourly weather files and the spectral
# mismatch factor: geometry and sums in double precision around the marlux
# export, none of it in the export itself.
target_sources(products PRIVATE ${CMAKE_CURRENT_LIST_DIR}/single_axis_tracker.cpp)
# These read numbers from files with the floating-point from_chars, which
# the WebAssembly build's standard library lacks; the browser reads no file.
if(NOT EMSCRIPTEN)
  target_sources(products PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/spectral_mismatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/weather_file.cpp)
endif()
