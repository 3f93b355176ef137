# Read by ctest in the sanitizer build (KELVO_SANITIZE), after test_environment.cmake: the first
# report ends the process that made it, with its stack and a failing exit status, so that its
# test fails (a child a test forks fails its exit-status check). A value already in the
# environment is kept.
# The browser engine, which is not built with the checks, frees objects with the wrong size when a
# shown page goes (new_delete_type_mismatch); our own code is held to that by -Wall's
# -Wdelete-non-virtual-dtor.
if(NOT DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "halt_on_error=1:print_stacktrace=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:new_delete_type_mismatch=0")
endif()
if(NOT DEFINED ENV{UBSAN_OPTIONS})
  set(ENV{UBSAN_OPTIONS} "halt_on_error=1:print_stacktrace=1")
endif()
# Leaks of the libraries below us (leak_suppressions.txt) are not reported; ours are. The tests'
# main runs the leak check before its quick exit. Of an allocation's stack only the allocator and
# the function that called it are kept (malloc_context_size=2), so that a suppression matches where
# the allocation was made and never a frame of the engine's that lies under our code; every report
# shows an allocation that way. To see more of one, run its test again with LSAN_OPTIONS naming a
# larger size (the engine's leaks then hide ours again).
if(NOT DEFINED ENV{LSAN_OPTIONS})
  set(ENV{LSAN_OPTIONS}
      "suppressions=${CMAKE_CURRENT_LIST_DIR}/leak_suppressions.txt:print_suppressions=0:malloc_context_size=2")
endif()
