# Replot of the archive graph page with a million points, beside an empty page's replot.
if(TARGET kalmet_graph_widgets)
  kalmet_add_bench(graph_replot_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/graph_replot_bench.cpp
                   LIBS kalmet_graph_widgets)
endif()
