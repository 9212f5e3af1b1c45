# Rows that turn about one axis, hourly weather files and the spectral
# mismatch factor: geometry and sums in double precision around the marlux
# export, none of it in the export itself.
add_library(pv_products STATIC
  ${CMAKE_CURRENT_LIST_DIR}/single_axis_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spectral_mismatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weather_file.cpp)
target_include_directories(pv_products PUBLIC ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(pv_products PUBLIC numeric_flags)
set_target_properties(pv_products PROPERTIES POSITION_INDEPENDENT_CODE ON)
