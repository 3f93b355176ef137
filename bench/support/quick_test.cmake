# kelvo_add_quick_bench(<target> TIMEOUT <seconds> [ARGS <args...>])
# The benchmark run in quick mode as a test (label bench-quick): it passes when the benchmark
# exits 0 and printed at least one ratio line, whatever the figures.
function(kelvo_add_quick_bench target)
  cmake_parse_arguments(Q "" "TIMEOUT" "ARGS" ${ARGN})
  add_test(NAME bench_quick.${target}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DARGS=--quick;${Q_ARGS}"
                   -P ${CMAKE_SOURCE_DIR}/bench/support/run_quick.cmake)
  set_tests_properties(bench_quick.${target} PROPERTIES
    LABELS bench-quick
    TIMEOUT ${Q_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endfunction()
