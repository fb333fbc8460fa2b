if(TARGET kalmet_print)
  kalmet_add_bench(print_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp LIBS kalmet_print)
endif()
