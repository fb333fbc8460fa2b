# Loading and filling the archive graph page of a session with a million archive points,
# beside reading the same records into a plain array.
kalmet_add_bench(graph_data_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graph_data_bench.cpp
  LIBS kalmet_engine)
target_compile_definitions(graph_data_bench PRIVATE
  KALMET_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin/")
add_dependencies(graph_data_bench kalmet-sessiongen chronel)
