# The journal workbook writer on version-2 journals decoded with the shipped dictionaries.
kalmet_add_fuzzer(journal_workbook_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_workbook_fuzz.cpp
  LIBS kalmet_engine trelbo_codec)
foreach(target journal_workbook_fuzz journal_workbook_fuzz_replay)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE KALMET_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin/")
    add_dependencies(${target} kalmet_dictionary)
  endif()
endforeach()
