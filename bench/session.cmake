kalmet_add_bench(xml_session_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_session_bench.cpp
  LIBS kalmet_engine)
# The floor of bench/run's whole-process XML figure.
add_executable(pugixml_parse ${CMAKE_CURRENT_LIST_DIR}/pugixml_parse.cpp)
target_link_libraries(pugixml_parse PRIVATE pugixml::pugixml)
set_target_properties(pugixml_parse PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
