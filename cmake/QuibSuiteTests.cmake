# Run by ctest before the tests start (from the file quib_test_folder writes):
# lists the cases of QUIB_TEST_EXECUTABLE and adds one test per suite, run in
# one process with --gtest_filter=Suite.*, so that the window system and the GL
# context start once per suite rather than once per case. A suite that needs a
# process per case (death tests, and those named in QUIB_OWN_PROCESS because a
# case changes what the rest of the process sees) gets one test per case.
if(NOT EXISTS "${QUIB_TEST_EXECUTABLE}")
  add_test("${QUIB_TEST_TARGET}_NOT_BUILT" "${QUIB_TEST_TARGET}_NOT_BUILT")
  return()
endif()
execute_process(COMMAND "${QUIB_TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${QUIB_TEST_WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${QUIB_TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  # "Suite." or "Prefix/Suite.  # TypeParam = ..." opens a suite; "  Case"
  # or "  Case/0  # GetParam() = ..." is one of its cases.
  if(line MATCHES "^([^ #]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(FIND QUIB_OWN_PROCESS "${suite}" named)
    set(own_process FALSE)
    if(suite MATCHES "DeathTest$" OR named GREATER -1)
      set(own_process TRUE)
      continue()
    endif()
    set(tests "${suite}")
    set(filter "${suite}.*")
  elseif(line MATCHES "^  ([^ #]+)" AND own_process)
    set(tests "${suite}.${CMAKE_MATCH_1}")
    set(filter "${suite}.${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_1 MATCHES "^DISABLED_")
      continue()
    endif()
  else()
    continue()
  endif()
  add_test("${tests}" "${QUIB_TEST_EXECUTABLE}" "--gtest_filter=${filter}")
  set_tests_properties("${tests}" PROPERTIES
    WORKING_DIRECTORY "${QUIB_TEST_WORKING_DIRECTORY}" ${QUIB_TEST_PROPERTIES})
endforeach()
