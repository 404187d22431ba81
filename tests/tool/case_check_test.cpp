// SPDX-License-Identifier: MIT
// The check every row ends with, check_run, shown failing on what it must
// catch: a stand-in for the tool (a shell command, run in the sandbox as
// the tool is) spoils one thing a row promises, and check_run must report
// it with its message. One stand-in that spoils nothing must pass.

#include "case_check.hpp"
#include "tool_run.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace blankvol_test {
namespace {

const std::string THREE_MIB = std::to_string(3 * MIB);
// A 3 MiB image of zeros but for its last byte, which printf then writes.
const std::string ZEROS_BUT_LAST = "head -c " + std::to_string(3 * MIB - 1) + " /dev/zero >a.img; ";

struct spoiled_case {
    std::string name;
    std::string script;  // what the stand-in does, in the sandbox
    std::string message; // among check_run's failures
};

const fixture_entry KEPT{"kept.img", node::file, "precious contents\n"};
// The promise every stand-in is judged by: status 0, nothing on either
// stream, a 3 MiB image of zeros, kept.img untouched, nothing else.
const expectation PROMISE{0, "", {{"a.img", 3 * MIB}}};
const std::string KEEPS_PROMISE = "head -c " + THREE_MIB + " /dev/zero >a.img";

const std::vector<spoiled_case> SPOILED = {
    {"writes_to_standard_output", KEEPS_PROMISE + "; printf x", "standard output must stay empty"},
    {"writes_to_standard_error", KEEPS_PROMISE + "; printf x >&2", "result.err"},
    {"ends_with_another_status", KEEPS_PROMISE + "; exit 3", "result.status"},
    {"image_ends_with_0x01", ZEROS_BUT_LAST + "printf '\\001' >>a.img",
     "a.img has a non-zero byte at " + std::to_string(3 * MIB - 1)},
    {"image_ends_with_0x80", ZEROS_BUT_LAST + "printf '\\200' >>a.img",
     "a.img has a non-zero byte at " + std::to_string(3 * MIB - 1)},
    {"image_one_mib_short", "head -c " + std::to_string(2 * MIB) + " /dev/zero >a.img",
     "a.img has " + std::to_string(2 * MIB) + " bytes, not " + THREE_MIB},
    {"image_missing", "", "a.img is missing"},
    // The right size and all zeros, but a hole: what a writer that seeks
    // over its sectors leaves.
    {"image_is_a_hole", "truncate -s " + THREE_MIB + " a.img",
     "a.img is not allocated: its blocks hold 0 of its " + THREE_MIB + " bytes"},
    {"image_ends_in_a_hole",
     "head -c " + std::to_string(MIB) + " /dev/zero >a.img; truncate -s " + THREE_MIB + " a.img",
     "a.img is not allocated: its blocks hold " + std::to_string(MIB) + " of its " + THREE_MIB +
         " bytes"},
    {"kept_file_changed_in_place", KEEPS_PROMISE + "; printf 'Precious contents\\n' >kept.img",
     "kept.img has changed"},
    {"kept_file_removed", KEEPS_PROMISE + "; rm kept.img", "kept.img has gone"},
    {"another_file_made", KEEPS_PROMISE + "; : >other.img", "other.img was made but must not be"},
};

class check_run_fails : public table_of_runs<spoiled_case> {};

TEST_P(check_run_fails, on_a_stand_in_that_spoils_it)
{
    const spoiled_case &c = GetParam();
    sandbox box;
    box.add_file(KEPT.name, KEPT.data);
    const auto before = box.snapshot();
    const run_result result = box.run({"-c", c.script}, {.program = "/bin/sh"});
    EXPECT_NONFATAL_FAILURE(check_run(box, before, result, PROMISE), c.message);
}

INSTANTIATE_TEST_SUITE_P(spoiled, check_run_fails, ::testing::ValuesIn(SPOILED),
                         [](const auto &info) { return info.param.name; });

TEST(check_run_passes, a_stand_in_that_keeps_the_promise)
{
    sandbox box;
    box.add_file(KEPT.name, KEPT.data);
    const auto before = box.snapshot();
    const run_result result = box.run({"-c", KEEPS_PROMISE}, {.program = "/bin/sh"});
    check_run(box, before, result, PROMISE);
}

// What the runner hands the tool is what a row asks for, whatever the
// caller's environment: a row's own setting takes the place of the
// caller's, and POSIXLY_CORRECT reaches the tool only where the row sets
// it. env, run in place of the tool, lists its environment as the tool
// gets it, an entry twice if it came twice.
std::vector<std::string> entries_named(const run_options &options, const std::string &name)
{
    sandbox box;
    run_options with_env = options;
    with_env.program = find_program("env");
    std::vector<std::string> found;
    std::istringstream lines(box.run({}, with_env).out);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, name.size() + 1, name + "=") == 0)
            found.push_back(line);
    }
    return found;
}

TEST(runner, sets_what_a_row_sets_in_place_of_the_callers_own)
{
    using entries = std::vector<std::string>;
    setenv("BLANKVOL_CALLER_SETTING", "caller", 1);
    setenv("POSIXLY_CORRECT", "caller", 1);
    EXPECT_EQ(
        entries_named({.environment = {"BLANKVOL_CALLER_SETTING=row"}}, "BLANKVOL_CALLER_SETTING"),
        entries{"BLANKVOL_CALLER_SETTING=row"});
    EXPECT_EQ(entries_named({}, "BLANKVOL_CALLER_SETTING"),
              entries{"BLANKVOL_CALLER_SETTING=caller"});
    EXPECT_EQ(entries_named({}, "POSIXLY_CORRECT"), entries{});
    EXPECT_EQ(entries_named({.posixly_correct = true}, "POSIXLY_CORRECT"),
              entries{"POSIXLY_CORRECT=1"});
    unsetenv("BLANKVOL_CALLER_SETTING");
    unsetenv("POSIXLY_CORRECT");
}

// Each standard descriptor a row closes is closed when the tool starts,
// and only those.
TEST(runner, closes_each_descriptor_a_row_names)
{
    const std::string script =
        "exec 7>state; for fd in 0 1 2; do if [ -e /proc/$$/fd/$fd ]; then "
        "echo \"$fd open\" >&7; else echo \"$fd closed\" >&7; fi; done; cat state";
    const auto states = [&script](std::vector<int> closed) {
        sandbox box;
        box.run({"-c", script}, {.closed = std::move(closed), .program = "/bin/sh"});
        std::ifstream in(box.path() / "state");
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    EXPECT_EQ(states({}), "0 open\n1 open\n2 open\n");
    EXPECT_EQ(states({0}), "0 closed\n1 open\n2 open\n");
    EXPECT_EQ(states({2}), "0 open\n1 open\n2 closed\n");
    EXPECT_EQ(states({0, 1, 2}), "0 closed\n1 closed\n2 closed\n");
}

// As root, a run handed a device gets it bound onto itself, so that a tool
// that removes or replaces what it was given cannot take the device from
// the machine: the run sees a mount point, which it cannot remove. Any
// other user gets none pinned, which holds only while /dev is not its to
// change.
TEST(runner, keeps_each_device_it_hands_over_from_the_tool)
{
    if (geteuid() != 0) {
        EXPECT_NE(access("/dev", W_OK), 0)
            << "this user may remove what is in /dev, but the runner pins devices for root only";
        return;
    }
    if (tool_for_windows())
        GTEST_SKIP() << "the Windows tool is given no device of this machine";
    const std::string mountpoint = find_program("mountpoint");
    if (mountpoint.empty())
        SKIP_FOR_WANT_OF_TOOL("mountpoint is not installed (Debian package util-linux)");
    sandbox box;
    for (const std::string device : {"/dev/full", "/dev/null"}) {
        if (!is_expected_device(device))
            GTEST_SKIP() << device << " is not the character device it should be";
        const run_result pinned = box.run({"-q", device}, {.program = mountpoint});
        if (pinned.status != 0 &&
            box.run({}, {.dev_null_unopenable = true, .program = "/bin/true"}).status ==
                SETUP_REFUSED)
            SKIP_FOR_WANT_OF(no_mount_namespace_reason());
        EXPECT_EQ(pinned.status, 0)
            << device << " is not a mount point in the run it was handed to";
    }
}

#ifdef __linux__
// mount_points_at PATH: the lines of this process's mount table whose
// mount point is PATH.
std::string mount_points_at(const std::string &path)
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    std::string found;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (fields >> id >> parent >> device >> root >> point && point == path)
            found += line + "\n";
    }
    return found;
}

// Where the machine's / is shared, as systemd makes it, a pin made in a
// run would also appear in every namespace of that peer group, the
// machine's own among them, unless the run made its mounts private first.
// This test gives its own process a mount namespace whose / is shared, so
// that it shows this on any machine.
TEST(runner, makes_its_mounts_private_before_it_pins)
{
    if (geteuid() != 0) {
        EXPECT_NE(access("/dev", W_OK), 0)
            << "this user may remove what is in /dev, but the runner pins devices for root only";
        return;
    }
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_SHARED, nullptr) != 0)
        SKIP_FOR_WANT_OF(no_mount_namespace_reason());
    ASSERT_EQ(mount_points_at("/dev/full"), "") << "/dev/full is a mount point before the run";
    sandbox box;
    const run_result run = box.run(
        {"-c", "! grep shared: /proc/self/mountinfo", "sh", "/dev/full"}, {.program = "/bin/sh"});
    EXPECT_EQ(run.status, 0) << "mounts in the run are shared with the caller's:\n" << run.out;
    EXPECT_EQ(mount_points_at("/dev/full"), "")
        << "the run's pin of /dev/full reached the caller's namespace";
}
#endif

// The teardown of every table's rows: a row that started no run, or
// judged none, fails.
TEST(check_tool_ran, fails_a_row_that_ran_nothing)
{
    const int checks_at_start = checks_made();
    sandbox box;
    const auto before = box.snapshot();
    run_result nothing_ran;
    nothing_ran.status = 0;
    check_run(box, before, nothing_ran, {0, ""});
    EXPECT_NONFATAL_FAILURE(check_tool_ran(runs_made(), checks_at_start),
                            "this row ran no command");
}

TEST(check_tool_ran, fails_a_row_that_judged_nothing)
{
    const int runs_at_start = runs_made();
    sandbox box;
    box.run({"-c", ":"}, {.program = "/bin/sh"});
    EXPECT_NONFATAL_FAILURE(check_tool_ran(runs_at_start, checks_made()), "this row judged no run");
}

TEST(check_tool_ran, passes_a_row_that_ran_and_judged)
{
    const int runs_at_start = runs_made();
    const int checks_at_start = checks_made();
    sandbox box;
    const auto before = box.snapshot();
    check_run(box, before, box.run({"-c", ":"}, {.program = "/bin/sh"}), {0, ""});
    check_tool_ran(runs_at_start, checks_at_start);
}

} // namespace
} // namespace blankvol_test
