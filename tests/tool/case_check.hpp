// SPDX-License-Identifier: MIT
// The checks every process-level case makes: status, exact standard error,
// empty standard output, and the files left behind.
#pragma once

#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Skips the test for want of something on this machine. Whether CI allows
// the skip is the verdict's to say (expected_skips.txt); under
// BLANKVOL_REQUIRE_TOOLS=1 (the package's build and its installed test),
// a missing tool that the Debian package declares fails instead.
#define SKIP_FOR_WANT_OF(reason) GTEST_SKIP() << (reason)
#define SKIP_FOR_WANT_OF_TOOL(reason)                                                              \
    do {                                                                                           \
        if (::blankvol_test::tools_required())                                                     \
            FAIL() << (reason) << ", which the package declares";                                  \
        SKIP_FOR_WANT_OF(reason);                                                                  \
    } while (false)

namespace blankvol_test {

// A path that exists in the sandbox before the run.
struct fixture_entry {
    std::string name;
    node::kind_t kind = node::file;
    std::string data;              // file contents, or link target
    std::int64_t sparse_bytes = 0; // a file this long with nothing written, in place of data
    unsigned mode = 0;             // a directory's mode, where not the umask's
};

// A zero-filled image the run must leave behind.
struct image {
    std::string name;
    std::int64_t bytes;
};

struct expectation {
    int status;
    std::string err;                       // exact standard error
    std::vector<image> images = {};        // new or replaced files; nothing else may change
    bool parser_diagnostic = false;        // err follows one line from the option parser
    int term_signal = 0;                   // the signal that ends the run, or 0
    std::vector<fixture_entry> files = {}; // other files the run leaves, each exactly so
};

// One row of a table of runs: the command line, the sandbox before it, and
// what the run must leave.
struct process_case {
    std::string name;
    std::vector<std::string> args;
    expectation expected;
    std::vector<fixture_entry> before = {};
    run_options options = {};
    std::vector<std::string> devices = {}; // run only if each is the device it should be
};

inline void PrintTo(const process_case &c, std::ostream *os)
{
    *os << c.name;
}

void create_fixtures(const sandbox &box, const std::vector<fixture_entry> &before);

// Records gtest failures for everything in the run that differs from what is
// expected, given the sandbox as it was before the run.
void check_run(const sandbox &box, const std::map<std::string, node> &before,
               const run_result &result, const expectation &expected);

// Runs one row in a fresh sandbox and checks it.
void run_case(const process_case &c);

// Runs rows one after another in one fresh sandbox, each judged against
// what the one before it left: the first row's fixtures are made first.
void run_steps(const std::vector<process_case> &steps);

// How many times check_run has judged a run so far in this process.
int checks_made();

// A failure unless, since runs_made() and checks_made() gave the counts at
// the start, a run was made and check_run judged one.
void check_tool_ran(int runs_at_start, int checks_at_start);

// The test class of every table of runs: a row that ran nothing, or judged
// nothing, fails in its teardown, whatever its body says, so that a body
// which lost its run or its check cannot pass the whole table. A skipped
// row ran nothing by design.
template <class Row> class table_of_runs : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override
    {
        runs_at_start_ = runs_made();
        checks_at_start_ = checks_made();
    }
    void TearDown() override
    {
        if (!::testing::Test::IsSkipped())
            check_tool_ran(runs_at_start_, checks_at_start_);
    }

  private:
    int runs_at_start_ = 0;
    int checks_at_start_ = 0;
};

// The rows of process_case: the command-line and fault tables.
class process_rows : public table_of_runs<process_case> {};

} // namespace blankvol_test
