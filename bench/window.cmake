# The window on bench/run's protocol-2 session, beside kalmet-cli info on the same file.
if(TARGET kalmet_shell AND TARGET kalmet-cli)
  kalmet_add_bench(window_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp
                   LIBS kalmet_shell)
  target_compile_definitions(window_bench PRIVATE KALMET_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin/")
  add_dependencies(window_bench kalmet-cli trelbo chronel kalmet_dictionary)
endif()
