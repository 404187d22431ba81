// SPDX-License-Identifier: MIT
#include "case_check.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace blankvol_test {

void create_fixtures(const sandbox &box, const std::vector<fixture_entry> &before)
{
    for (const auto &entry : before) {
        switch (entry.kind) {
        case node::file:
            if (entry.sparse_bytes > 0)
                box.add_sparse_file(entry.name, entry.sparse_bytes);
            else
                box.add_file(entry.name, entry.data);
            break;
        case node::directory:
            box.add_directory(entry.name, entry.mode);
            break;
        case node::link:
            box.add_link(entry.name, entry.data);
            break;
        case node::fifo:
            box.add_fifo(entry.name);
            break;
        }
    }
}

namespace {

// glibc's parser puts argv[0] whole before its diagnostics; the BSDs' and
// macOS's put its base name; mingw-w64's, under wine, the program's Windows
// path (Z:\...\blankvol.exe).
bool names_invocation(const std::string &err)
{
    const auto starts_with = [&err](const std::string &prefix) {
        return err.compare(0, prefix.size(), prefix) == 0;
    };
    if (tool_for_windows()) {
        const auto end = err.find("blankvol.exe: ");
        return end != std::string::npos && end < err.find('\n');
    }
#ifdef __GLIBC__
    return starts_with(tool_path() + ": ");
#else
    return starts_with(tool_path() + ": ") ||
           starts_with(std::filesystem::path(tool_path()).filename().string() + ": ");
#endif
}

// Why a row cannot apply to the Windows tool under wine, or empty. What the
// row checks holds there, but wine cannot set it up, or the system words
// its part otherwise.
std::string not_under_wine(const process_case &c)
{
    if (c.options.dev_null_unopenable && !c.options.closed.empty())
        return "the Windows tool opens NUL for a closed stream: wine opens /dev/null in each of "
               "its processes before the tool starts, so hiding it stops wine, and NUL is a device "
               "of wine's server that no Windows parent can take away";
    if (c.options.injected && c.options.injected->calls == "close")
        return "wine's server holds the image's descriptor: the tool's process gets a copy for "
               "each call and closes it at once, and its own close is a request to the server, "
               "which strace on the tool cannot fail";
    if (c.options.permissions_bind_root && geteuid() == 0)
        return "wine's server, started before the row, makes the image's file: root's override "
               "of file modes cannot be taken from it for one row";
    if (c.name == "forced_directory_is_an_open_error")
        return "Windows gives opening a directory as \"Permission denied\"";
    return "";
}

} // namespace

namespace {
int check_count = 0;
} // namespace

int checks_made()
{
    return check_count;
}

void check_run(const sandbox &box, const std::map<std::string, node> &before,
               const run_result &result, const expectation &expected)
{
    ++check_count;
    EXPECT_EQ(result.term_signal, expected.term_signal) << "the signal that ended it";
    if (expected.term_signal == 0) {
        EXPECT_EQ(result.status, expected.status);
    }
    EXPECT_EQ(result.out, "") << "standard output must stay empty";

    if (expected.parser_diagnostic) {
        const auto line_end = result.err.find('\n');
        ASSERT_NE(line_end, std::string::npos) << result.err;
        EXPECT_TRUE(names_invocation(result.err))
            << "the parser's diagnostic names the invocation: " << result.err;
        EXPECT_EQ(result.err.substr(line_end + 1), expected.err);
    } else {
        EXPECT_EQ(result.err, expected.err);
    }

    // Everything that was there is untouched, except the images made, and
    // nothing else appears.
    std::map<std::string, node> want = before;
    for (const auto &file : expected.files)
        want[file.name] = {node::file, file.data, static_cast<std::int64_t>(file.data.size())};
    for (const auto &made_image : expected.images) {
        const std::string fault = check_zero_file(box.path() / made_image.name, made_image.bytes);
        if (!fault.empty())
            ADD_FAILURE() << fault;
        want.erase(made_image.name);
    }
    std::map<std::string, node> got = box.snapshot();
    for (const auto &made_image : expected.images)
        got.erase(made_image.name);
    for (const auto &[name, n] : want) {
        const auto found = got.find(name);
        if (found == got.end()) {
            ADD_FAILURE() << name << " has gone";
            continue;
        }
        EXPECT_TRUE(found->second == n) << name << " has changed";
    }
    for (const auto &[name, n] : got) {
        if (want.count(name) == 0)
            ADD_FAILURE() << name << " was made but must not be";
    }
}

namespace {

// Why this machine cannot run the row, or empty.
std::string cannot_run_here(const process_case &c)
{
    if (tool_for_windows()) {
        const std::string why = not_under_wine(c);
        if (!why.empty())
            return why;
    }
    for (const auto &device : c.devices) {
        if (!is_expected_device(device))
            return device + " is not the character device it should be; nothing is written to it";
    }
    if (c.options.injected && !is_expected_device("/dev/null"))
        return "/dev/null is not the character device it should be; strace would write to it";
    return "";
}

// Why the child could not set up the row, given that it said so.
std::string setup_refused_reason(const run_options &options)
{
    if (options.dev_null_unopenable)
        return no_mount_namespace_reason();
    return "root may not give up its override of file modes here (no CAP_SETPCAP)";
}

} // namespace

void run_steps(const std::vector<process_case> &steps)
{
    for (const auto &c : steps) {
        const std::string why = cannot_run_here(c);
        if (!why.empty())
            GTEST_SKIP() << why;
        if (c.options.injected && find_program("strace").empty())
            SKIP_FOR_WANT_OF_TOOL(
                "strace is not installed (Debian package strace), which injects the error");
    }
    sandbox box;
    for (const auto &c : steps) {
        if (!c.expected.images.empty()) {
            const std::string why = allocation_not_shown(box.path().parent_path());
            if (!why.empty())
                SKIP_FOR_WANT_OF(why);
        }
    }
    if (!steps.empty())
        create_fixtures(box, steps.front().before);
    for (const auto &c : steps) {
        const auto before = box.snapshot();
        const run_result result = box.run(c.args, c.options);
        const bool asks_setup = c.options.dev_null_unopenable || c.options.permissions_bind_root;
        if (result.status == SETUP_REFUSED && asks_setup)
            SKIP_FOR_WANT_OF(setup_refused_reason(c.options));
        check_run(box, before, result, c.expected);
    }
}

void run_case(const process_case &c)
{
    run_steps({c});
}

void check_tool_ran(int runs_at_start, int checks_at_start)
{
    if (runs_made() == runs_at_start)
        ADD_FAILURE() << "this row ran no command: its test never started the tool";
    if (checks_made() == checks_at_start)
        ADD_FAILURE() << "this row judged no run: its test never checked what the tool did";
}

} // namespace blankvol_test
