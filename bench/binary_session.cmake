kalmet_add_bench(binary_session_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/binary_session_bench.cpp
  LIBS kalmet_engine)
# The stream reader loads libchrn.so from the program folder.
target_compile_definitions(binary_session_bench PRIVATE
  KALMET_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin/")
add_dependencies(binary_session_bench chronel)
# A ".Z4K" of many small records for bench/run's memory figure.
add_executable(small_records_z4k ${CMAKE_CURRENT_LIST_DIR}/small_records_z4k.cpp)
target_link_libraries(small_records_z4k PRIVATE kalmet_engine)
set_target_properties(small_records_z4k PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
