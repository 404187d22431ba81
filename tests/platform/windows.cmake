# SPDX-License-Identifier: MIT
# A Windows build of the tool: the tests stay Linux programs. They are built
# for this machine in a build of their own (host-tests, with the host's
# compiler and GoogleTest), judge the blankvol.exe built here, and run it
# through wine with a prefix in this build directory, which the last test
# stops so that no wine process is left. This build's CTest runs them.
include(ExternalProject)
set(host_tests ${PROJECT_BINARY_DIR}/host-tests)
ExternalProject_Add(blankvol_host_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_tests}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    CMAKE_CACHE_ARGS
        -DBLANKVOL_WERROR:BOOL=${BLANKVOL_WERROR}
        -DBLANKVOL_PACKAGE_TEST:BOOL=OFF
        -DBLANKVOL_HOST_TESTS:BOOL=OFF
        -DBLANKVOL_TEST_BINARY:FILEPATH=$<TARGET_FILE:blankvol>
        -DBLANKVOL_TEST_EMULATOR:STRING=${PROJECT_SOURCE_DIR}/toolchains/wine-run;${PROJECT_BINARY_DIR}/wine-prefix
        -DBLANKVOL_TEST_TARGET_SYSTEM:STRING=Windows
        -DBLANKVOL_TEST_LAUNCHER:FILEPATH=$<TARGET_FILE:windows_launch>
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    DEPENDS blankvol windows_launch)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/host-tests.cmake
     "if(EXISTS \"${host_tests}/tests/CTestTestfile.cmake\")\n"
     "    include(\"${host_tests}/tests/CTestTestfile.cmake\")\n"
     "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/host-tests.cmake)
