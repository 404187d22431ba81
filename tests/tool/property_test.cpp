// SPDX-License-Identifier: MIT
// Random command lines, each in a fresh sandbox, against the invariants
// that hold whatever the line: no signal, a known status, nothing on
// standard output, no pre-existing file changed without force, nothing made
// through a dangling link without force, every new file whole zero MiB, and
// status 255 exactly when the size limit refuses, with nothing made. Some
// lines run with standard error closed, where nothing may reach an image.
//
// Reproduce a failure with BLANKVOL_PROPERTY_SEED=<seed it printed>; set
// BLANKVOL_PROPERTY_CASES for a longer run.

#include "case_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

namespace blankvol_test {
namespace {

constexpr std::uint64_t DEFAULT_SEED = 20261221;
constexpr int DEFAULT_CASES = 500;

const std::vector<std::string> SIZE_TEXTS = {
    "0",           "1",
    "2",           "3",
    "-5",          "+1",
    " 2",          "\t1",
    "abc",         "",
    "2MB",         "0000000000000000001",
    "2001x",       "2001",
    "5000",        "2147483648",
    "4294967297",  "4294969296",
    "99999999999", "-99999999999",
    "-2147483649", std::string(30, '9'),
};

// The pieces of a command line; none of them may end the run in a way the
// invariants do not cover.
const std::vector<std::string> FORCE_WORDS = {"-f", "--force", "--fo", "--f"};
const std::vector<std::string> OTHER_OPTIONS = {"--help",  "--he",      "--version", "--v",
                                                "-h",      "-v",        "-z",        "-q",
                                                "--bogus", "--force=1", "--",        "-"};
const std::vector<std::string> OPERANDS = {"new1.img", "new2.img",     "kept1.img",   "kept2.img",
                                           "dir",      "dangling.img", "nodir/x.img", "-dash.img"};

// Every case starts from these, which the operands above name.
const std::vector<fixture_entry> FIXTURES = {
    {"kept1.img", node::file, "not to be lost\n"},
    {"kept2.img", node::file, std::string(3 * 1024, 'k')},
    {"dir", node::directory, ""},
    {"dangling.img", node::link, "missing-target.img"},
};
constexpr std::int64_t LARGEST_BYTES = 2000 * MIB;

struct command_line_case {
    std::vector<std::string> args;
    bool posixly_correct = false;
    bool error_closed = false; // standard error is closed when the tool starts
    bool forced = false;       // some force spelling appears on the line
};

template <typename T> const T &pick(std::mt19937_64 &rng, const std::vector<T> &from)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

command_line_case random_case(std::mt19937_64 &rng)
{
    command_line_case c;
    c.posixly_correct = rng() % 4 == 0;
    c.error_closed = rng() % 8 == 0;
    const int words = static_cast<int>(rng() % 7);
    for (int w = 0; w < words; w++) {
        switch (rng() % 10) {
        case 0:
        case 1:
        case 2:
            c.args.push_back(pick(rng, OPERANDS));
            break;
        case 3:
            c.args.push_back(pick(rng, FORCE_WORDS));
            c.forced = true;
            break;
        case 4: {
            const std::string &size = pick(rng, SIZE_TEXTS);
            switch (rng() % 5) {
            case 0:
                c.args.insert(c.args.end(), {"-s", size});
                break;
            case 1:
                c.args.push_back("-s" + size);
                break;
            case 2:
                c.args.push_back("--size=" + size);
                break;
            case 3:
                c.args.insert(c.args.end(), {rng() % 2 ? "--s" : "--si", size});
                break;
            default:
                c.args.push_back("-fs" + size);
                c.forced = true;
                break;
            }
            break;
        }
        case 5:
            c.args.push_back(rng() % 2 ? "-s" : "--size"); // maybe missing its argument
            break;
        case 6:
            if (rng() % 3 == 0)
                c.args.push_back(pick(rng, OTHER_OPTIONS));
            else
                c.args.push_back(pick(rng, OPERANDS));
            break;
        default:
            c.args.push_back(pick(rng, OPERANDS));
            break;
        }
    }
    return c;
}

std::string describe(const command_line_case &c)
{
    std::ostringstream text;
    text << (c.posixly_correct ? "POSIXLY_CORRECT=1 " : "") << "blankvol";
    for (const auto &a : c.args)
        text << " '" << a << "'";
    if (c.error_closed)
        text << " 2>&-";
    return text.str();
}

std::uint64_t env_number(const char *name, std::uint64_t fallback)
{
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

void check_invariants(const command_line_case &c, const sandbox &box,
                      const std::map<std::string, node> &before, const run_result &result)
{
    EXPECT_EQ(result.term_signal, 0);
    EXPECT_TRUE(result.status == 0 || result.status == 1 || result.status == 255)
        << "status " << result.status;
    EXPECT_EQ(result.out, "");

    // With standard error closed only the status tells of a refusal.
    bool refused = result.status == 255;
    if (c.error_closed) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err, "");
        refused = result.err.find(TOO_LARGE) != std::string::npos;
        EXPECT_EQ(result.status == 255, refused) << result.err;
    }

    const auto after = box.snapshot();
    if (refused) {
        EXPECT_TRUE(after == before) << "files changed although the size was refused";
        return;
    }
    if (!c.forced) {
        EXPECT_EQ(after.count("missing-target.img"), 0U) << "made through the dangling link";
    }
    for (const auto &[name, was] : before) {
        const auto now = after.find(name);
        ASSERT_NE(now, after.end()) << name << " has gone";
        if (!c.forced) {
            EXPECT_TRUE(now->second == was) << name << " changed without force";
        }
    }
    for (const auto &[name, n] : after) {
        const auto was = before.find(name);
        if (n.kind != node::file || (was != before.end() && was->second == n))
            continue;
        EXPECT_EQ(n.size % MIB, 0) << name << " is not a whole number of MiB";
        EXPECT_LE(n.size, LARGEST_BYTES) << name;
        EXPECT_EQ(check_zero_file(box.path() / name, n.size), "");
    }
}

TEST(random_command_lines, keep_the_invariants)
{
    const std::string why = allocation_not_shown(std::filesystem::temp_directory_path());
    if (!why.empty())
        SKIP_FOR_WANT_OF(why);
    const std::uint64_t seed = env_number("BLANKVOL_PROPERTY_SEED", DEFAULT_SEED);
    const auto cases = static_cast<int>(env_number("BLANKVOL_PROPERTY_CASES", DEFAULT_CASES));
    std::cout << "seed " << seed << ", " << cases << " cases\n";
    std::mt19937_64 rng(seed);
    std::map<int, int> statuses;
    int images_made = 0; // counted from "Done." lines, so not where standard error is closed
    int error_closed = 0;
    for (int i = 0; i < cases && !HasFailure(); i++) {
        const command_line_case c = random_case(rng);
        SCOPED_TRACE("case " + std::to_string(i) + " of seed " + std::to_string(seed) + ": " +
                     describe(c));
        sandbox box;
        create_fixtures(box, FIXTURES);
        const auto before = box.snapshot();
        run_options options;
        options.posixly_correct = c.posixly_correct;
        if (c.error_closed) {
            options.closed = {2};
            error_closed++;
        }
        const run_result result = box.run(c.args, options);
        SCOPED_TRACE("status " + std::to_string(result.status) + ", standard error: " + result.err);
        check_invariants(c, box, before, result);
        statuses[result.status]++;
        for (std::size_t at = 0; (at = result.err.find("Done.", at)) != std::string::npos; at++)
            images_made++;
    }
    std::cout << "statuses:";
    for (const auto &[status, count] : statuses)
        std::cout << " " << status << " x" << count;
    std::cout << "; images made: " << images_made << "; standard error closed in " << error_closed
              << "\n";
}

} // namespace
} // namespace blankvol_test
