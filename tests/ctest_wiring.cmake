# SPDX-License-Identifier: MIT
# How every build's tests report to CTest: a shell test's status 77 is a
# skip, and a run ends with each skipped and failed test, its reason, and
# the verdict.
# Included by each test root; the harness test includes it in a project of
# its own, so what it checks is this wiring, not a copy of it.
file(WRITE "${PROJECT_BINARY_DIR}/CTestCustom.cmake"
     "set(CTEST_CUSTOM_POST_TEST \"\\\"${CMAKE_COMMAND}\\\" \\\"-DLOG=${PROJECT_BINARY_DIR}/Testing/Temporary/LastTest.log\\\""
     " -P \\\"${CMAKE_CURRENT_LIST_DIR}/verdict.cmake\\\"\")\n")

# shell_test(NAME TIMEOUT COMMAND...): a test whose status 77 means skipped.
macro(shell_test name timeout)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout})
endmacro()
