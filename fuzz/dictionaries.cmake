# The mask formatter of the dictionaries.
kalmet_add_fuzzer(format_mask_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/viewer/dictionaries/fuzz/format_mask_fuzz.cpp
  LIBS kalmet_engine)
# The start-up dictionary loaders on a user-edited file in a copy of the shipped folder.
kalmet_add_fuzzer(dictionary_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dictionary_fuzz.cpp
  LIBS kalmet_engine)
foreach(target dictionary_fuzz dictionary_fuzz_replay)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE KALMET_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin/")
    add_dependencies(${target} kalmet_dictionary)
  endif()
endforeach()
