# Replot of the archive graph page with a million points, beside an empty page's replot.
if(TARGET kalmet_graph_widgets)
  kalmet_add_bench(graph_replot_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/graph_replot_bench.cpp
                   LIBS kalmet_graph_widgets)
  target_compile_definitions(graph_replot_bench PRIVATE KALMET_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin/")
  add_dependencies(graph_replot_bench kalmet-sessiongen chronel trelbo kalmet_dictionary)
endif()
