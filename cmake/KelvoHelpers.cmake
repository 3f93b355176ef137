# kelvo_add_test(<name> [READS_OUTSIDE_INPUT] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; its cases are registered with CTest one by one. READS_OUTSIDE_INPUT:
# it tests code that reads what comes from outside (files, pages, answers of servers); its cases
# carry the label outside-input, and the target `outside_input_tests` builds every such binary
# (the sanitizer build runs them: the asan presets).
function(kelvo_add_test name)
  cmake_parse_arguments(T "READS_OUTSIDE_INPUT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kelvo_test_main GTest::gtest GTest::gmock)
  # Test helpers (tests/support/temp_dir.h) are included as "support/<header>.h".
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The folders travel as compile definitions: a list-valued ENVIRONMENT property would be split by
  # gtest_discover_tests and lose all but its first entry. The environment every test shares comes
  # from cmake/test_environment.cmake.
  target_compile_definitions(${name} PRIVATE
    KELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KELVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set(properties "")
  if(T_READS_OUTSIDE_INPUT)
    set(properties PROPERTIES LABELS outside-input)
    set_property(GLOBAL APPEND PROPERTY KELVO_OUTSIDE_INPUT_TESTS ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    ${properties})
endfunction()

# kelvo_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> SEEDS <folders...> [DICT <file>]): built only
# with -DKELVO_FUZZ=ON and clang. Every fuzz target joins the `fuzzers` target (the fuzz build preset builds
# that one) and the list scripts/fuzz-run runs, fuzzers.tsv in the build folder: its program, its dictionary
# and the folders of its seeds (inputs kept in the tree, read only), folders relative to the calling one.
function(kelvo_add_fuzzer name)
  cmake_parse_arguments(F "" "DICT" "SOURCES;LIBS;SEEDS" ${ARGN})
  set(seeds "")
  foreach(folder IN LISTS F_SEEDS)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT IS_DIRECTORY "${folder}")
      message(FATAL_ERROR "fuzz target ${name}: no seed folder ${folder}")
    endif()
    string(APPEND seeds "\t${folder}")
  endforeach()
  if(NOT seeds)
    message(FATAL_ERROR "fuzz target ${name} names no SEEDS")
  endif()
  if(NOT KELVO_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "fuzz target ${name} needs clang")
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  set_property(GLOBAL APPEND PROPERTY KELVO_FUZZERS ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(dict "-")
  if(F_DICT)
    get_filename_component(dict "${F_DICT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set_property(GLOBAL APPEND PROPERTY KELVO_FUZZER_LINES "${name}\t$<TARGET_FILE:${name}>\t${dict}${seeds}")
endfunction()
