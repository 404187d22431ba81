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
     " \\\"-DTIMEOUTS=${blankvol_timeouts_file}\\\" -P \\\"${CMAKE_CURRENT_LIST_DIR}/verdict_check.cmake\\\"\")\n")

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

# test_labels(NAME [SELF_TEST]): the test's labels: its subject, the part
# of its name before the first dot (so that `ctest -L cli` and
# `ctest -R '^cli\.'` select the same tests), and self-test for a check's
# test against spoiled inputs.
function(test_labels name)
    string(REGEX REPLACE "\\..*$" "" subject "${name}")
    set(labels ${subject})
    if("SELF_TEST" IN_LIST ARGN)
        list(APPEND labels self-test)
    endif()
    set_property(TEST ${name} APPEND PROPERTY LABELS ${labels})
endfunction()

# shell_test(NAME TIMEOUT [SELF_TEST] COMMAND...): a test whose status 77
# means skipped; SELF_TEST marks the self-test of a check.
macro(shell_test name timeout)
    set(shell_test_command ${ARGN})
    set(shell_test_kind)
    list(GET shell_test_command 0 shell_test_first)
    if(shell_test_first STREQUAL "SELF_TEST")
        list(POP_FRONT shell_test_command)
        set(shell_test_kind SELF_TEST)
    endif()
    add_test(NAME ${name} COMMAND ${shell_test_command})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout})
    test_timeout(${name} ${timeout})
    test_labels(${name} ${shell_test_kind})
endmacro()
