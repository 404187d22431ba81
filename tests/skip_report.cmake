# SPDX-License-Identifier: MIT
# Run by CTest after the tests (CTestCustom.cmake): lists every skipped test
# with the reason it gave, which CTest itself keeps only in its log.
# GoogleTest writes "FILE:LINE: Skipped" and the reason on the next line;
# the shell tests write "skipped: REASON".
# While CTest runs this, the run's log is still LastTest.log.tmp.
if(EXISTS "${LOG}.tmp")
    set(LOG "${LOG}.tmp")
elseif(NOT EXISTS "${LOG}")
    return()
endif()
file(STRINGS "${LOG}" lines)
set(test "")
set(reason_next FALSE)
set(report "")
foreach(line IN LISTS lines)
    if(reason_next)
        string(APPEND report "  ${test}: ${line}\n")
        set(reason_next FALSE)
    elseif(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
        set(test "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^skipped: (.*)$")
        string(APPEND report "  ${test}: ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES ": Skipped$")
        set(reason_next TRUE)
    endif()
endforeach()
if(report)
    message("Skipped, and why:\n${report}")
endif()
