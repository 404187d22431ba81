# SPDX-License-Identifier: MIT
# How every build's tests report to CTest: a shell test's status 77 is a
# skip, and a run ends with each skipped and failed test, its reason, and
# the verdict, read from the run's JUnit report (the test presets write it
# to Testing/junit.xml; before each run the last one is removed, so that a
# run without one gets no verdict rather than an old one).
# Included by each test root; the harness test includes it in a project of
# its own, so what it checks is this wiring, not a copy of it.
set(BLANKVOL_JUNIT_REPORT "${PROJECT_BINARY_DIR}/Testing/junit.xml")
set(blankvol_timeouts_file "${PROJECT_BINARY_DIR}/test-timeouts.txt")
file(WRITE "${PROJECT_BINARY_DIR}/CTestCustom.cmake"
     "set(CTEST_CUSTOM_PRE_TEST \"\\\"${CMAKE_COMMAND}\\\" -E rm -f \\\"${BLANKVOL_JUNIT_REPORT}\\\"\")\n"
     "set(CTEST_CUSTOM_POST_TEST \"\\\"${CMAKE_COMMAND}\\\" \\\"-DREPORT=${BLANKVOL_JUNIT_REPORT}\\\""
     " \\\"-DTIMEOUTS=${blankvol_timeouts_file}\\\" -P \\\"${CMAKE_CURRENT_LIST_DIR}/verdict.cmake\\\"\")\n")

# test_timeout(NAME SECONDS): the bound the verdict names when a test
# reaches it; NAME ending in * stands for every name it begins.
set_property(GLOBAL PROPERTY blankvol_timeouts "")
function(test_timeout name seconds)
    set_property(GLOBAL APPEND PROPERTY blankvol_timeouts "${seconds} ${name}")
endfunction()
function(blankvol_write_timeouts)
    get_property(entries GLOBAL PROPERTY blankvol_timeouts)
    list(JOIN entries "\n" text)
    file(WRITE "${PROJECT_BINARY_DIR}/test-timeouts.txt" "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL blankvol_write_timeouts)

# shell_test(NAME TIMEOUT COMMAND...): a test whose status 77 means skipped.
macro(shell_test name timeout)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout})
    test_timeout(${name} ${timeout})
endmacro()
