# A sanitizer build runs every test with the options that make a report fail it. The tests that
# gtest_discover_tests finds are known only when CTest runs, so a file that CTest reads after
# their lists sets the options on them; tests added here get them now.
set(corvane_sanitizer_env "")
if(CORVANE_SANITIZE MATCHES "thread")
  # die_after_fork=0: the screenshot test starts a program from a process with threads.
  list(APPEND corvane_sanitizer_env
    "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tsan-qt.supp:die_after_fork=0:second_deadlock_stack=1")
endif()
if(CORVANE_SANITIZE MATCHES "address")
  list(APPEND corvane_sanitizer_env "ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1")
endif()
if(CORVANE_SANITIZE MATCHES "undefined")
  list(APPEND corvane_sanitizer_env "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

if(corvane_sanitizer_env)
  set(env "QT_QPA_PLATFORM=offscreen;${corvane_sanitizer_env}")
  get_property(added DIRECTORY PROPERTY TESTS)
  if(added)
    set_tests_properties(${added} PROPERTIES ENVIRONMENT "${env}")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/sanitizer_environment.cmake)
  file(WRITE ${script} "
get_cmake_property(lists VARIABLES)
foreach(list IN LISTS lists)
  if(list MATCHES \"_TESTS$\")
    foreach(test IN LISTS \${list})
      set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${env}\")
    endforeach()
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endif()
