# The libFuzzer targets (the fuzz preset, ORVELA_FUZZ): instrumentation of
# the code under test, each target with a seed corpus that a program of its
# own writes at build time, and a bounded CTest run labelled "fuzz". New
# inputs go to <name>-corpus, findings beside it, in the build folder.

# The fuzz tests are added by the folders, which are read before the top level
# enables testing for the unit tests: enabled here, where this file is
# included, before them.
enable_testing()

# Instruments a library for the fuzzer's coverage. Every program that links
# it then links AddressSanitizer as well.
function(orvela_fuzz_coverage library)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  target_link_options(${library} INTERFACE -fsanitize=address)
endfunction()

# orvela_fuzz_target(<name>
#   SOURCE <fuzz target source>      LINK <libraries...>
#   SEEDS <seed program source>      SEEDS_LINK <libraries...>
#   SEED_FILE <one file the seed program writes, for the build's dependency>
#   SECONDS <fuzzing time>           TIMEOUT <CTest's limit, seconds>
#   FLAGS <further libFuzzer flags...>)
function(orvela_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;SEEDS;SEED_FILE;SECONDS;TIMEOUT"
                        "LINK;SEEDS_LINK;FLAGS")
  add_executable(${name} ${arg_SOURCE})
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  target_compile_options(${name} PRIVATE ${ORVELA_WARNINGS} -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)

  set(seeds ${CMAKE_CURRENT_BINARY_DIR}/${name}-seeds)
  add_executable(${name}_seeds_writer ${arg_SEEDS})
  target_include_directories(${name}_seeds_writer PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_seeds_writer PRIVATE ${arg_SEEDS_LINK})
  target_compile_options(${name}_seeds_writer PRIVATE ${ORVELA_WARNINGS})
  add_custom_command(OUTPUT ${seeds}/${arg_SEED_FILE}
                     COMMAND ${name}_seeds_writer ${seeds}
                     DEPENDS ${name}_seeds_writer
                     COMMENT "Writing the seeds of ${name}")
  add_custom_target(${name}_seeds ALL DEPENDS ${seeds}/${arg_SEED_FILE})

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${arg_SECONDS} ${arg_FLAGS}
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${corpus} ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${arg_TIMEOUT})
endfunction()
