kalmet_add_bench(custom_graph_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/custom_graph_bench.cpp
  LIBS kalmet_engine)
target_compile_definitions(custom_graph_bench PRIVATE KALMET_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin")
