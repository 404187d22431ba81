// SPDX-License-Identifier: MIT
// Faults the operating system injects into a run: a full device, a
// file-size limit reached at chosen bytes of an image, I/O errors on the
// image's writes and on its close, opens that fail, and standard descriptors
// the caller left closed. A failed image is never reported as done, and the
// tool's messages never land in an image unless the caller sends standard
// error into that very file (2>a.img), as it may.

#include "case_check.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace blankvol_test {
namespace {

run_options file_size_limit(rlim_t bytes)
{
    run_options options;
    options.file_size_limit = bytes;
    return options;
}

run_options closed(std::vector<int> descriptors, bool dev_null_unopenable = false)
{
    run_options options;
    options.closed = std::move(descriptors);
    options.dev_null_unopenable = dev_null_unopenable;
    return options;
}

const fixture_entry DIRECTORY_D{"d", node::directory, ""};
const fixture_entry EXISTING_A{"a.img", node::file, "precious contents\n"};

run_options killing_file_size_limit(rlim_t bytes)
{
    run_options options = file_size_limit(bytes);
    options.file_size_signal = true;
    return options;
}

constexpr bool KILLED = true;

// A row whose file-size limit, at `limit` bytes, fails the first of two
// images of `megabytes`: with the write an error (EFBIG), or killed by
// SIGXFSZ where the signal is left to kill.
process_case size_limit_row(const std::string &name, int megabytes, rlim_t limit, int dots,
                            bool killed = false)
{
    const std::string size = std::to_string(megabytes);
    return {name,
            {"-s", size, "a.img", "b.img"},
            {killed ? -1 : 1,
             started(size, "a.img", dots) + (killed ? "" : WRITE_ERROR),
             {{"a.img", static_cast<std::int64_t>(limit)}},
             false,
             killed ? SIGXFSZ : 0},
            {},
            killed ? killing_file_size_limit(limit) : file_size_limit(limit)};
}

// Every call of the write family, since C libraries differ in which they
// use (glibc's stdio calls write, musl's writev).
const std::string WRITE_CALLS = "write,writev,pwrite64,pwritev,pwritev2";

run_options failing(const std::string &calls, const std::string &file, int nth)
{
    run_options options;
    options.injected = injected_error{calls, file, nth};
    return options;
}

// Standard error sent into a file, as the shell's 2> or 2>> opens it.
run_options error_into(const std::string &file, bool appends = false)
{
    run_options options;
    options.error_into = file;
    options.error_appends = appends;
    return options;
}

// What a forced image holds when standard error went into it: the start
// line and its dot land at the start of the file, where the image's zeros
// then overwrite them, and the rest of the progress line lands at standard
// error's own offset, just past them (with 2>>, at the end).
const std::string DONE_LINE = "\nblankvol: Done.\n";
std::string image_with_done_line(std::int64_t bytes, std::size_t at)
{
    std::string data(static_cast<std::size_t>(bytes), '\0');
    data.replace(at, DONE_LINE.size(), DONE_LINE);
    return data;
}

const std::vector<process_case> FAULTS = {
    {"full_device_is_a_write_error",
     {"-f", "-s", "1", "/dev/full", "a.img"},
     {1, started("1", "/dev/full", 1) + WRITE_ERROR},
     {},
     {},
     {"/dev/full"}},
    {"full_device_keeps_earlier_images",
     {"-s", "1", "a.img", "-f", "/dev/full", "b.img"},
     {1, made("1", "a.img", 1) + started("1", "/dev/full", 1) + WRITE_ERROR, {{"a.img", MIB}}},
     {},
     {},
     {"/dev/full"}},
    // A file-size limit reached at a chosen byte of the first of two
    // images: that image holds exactly the bytes up to the limit, all zero,
    // the message follows the dots printed so far, and nothing is made
    // after it. As in a normal shell, where SIGXFSZ kills, what was printed
    // before the kill must already be on standard error, which is
    // unbuffered.
    size_limit_row("size_limit_signal_kills_after_progress_shown", 10, 3 * MIB + 100, 1, KILLED),
    size_limit_row("size_limit_mid_image", 10, 3 * MIB + 100, 1),
    size_limit_row("size_limit_one_sector_short_of_the_image", 1, MIB - 512, 1),
    size_limit_row("size_limit_100_bytes", 1, 100, 1),
    size_limit_row("size_limit_4_kib", 1, 4096, 1),
    size_limit_row("size_limit_first_mib_of_two", 2, MIB, 1),
    // Limits around a MiB boundary and around the byte where sector 15000,
    // the second dot's, starts (7,680,000): the error message follows the
    // dots of the MiB the failure falls in, and no dot after it.
    size_limit_row("size_limit_just_below_7_mib", 10, 7 * MIB - 1, 1),
    size_limit_row("size_limit_at_7_mib", 10, 7 * MIB, 2),
    size_limit_row("size_limit_just_above_7_mib", 10, 7 * MIB + 1, 2),
    size_limit_row("size_limit_just_below_second_dot", 10, 7680000 - 1, 2),
    size_limit_row("size_limit_just_above_second_dot", 10, 7680000 + 1, 2),
    size_limit_row("size_limit_in_last_mib", 8, 8 * MIB - 1, 2),
    size_limit_row("size_limit_signal_at_7_mib_after_both_dots", 10, 7 * MIB, 2, KILLED),
    size_limit_row("size_limit_signal_just_below_7_mib_after_one_dot", 10, 7 * MIB - 1, 1, KILLED),
    {"size_limit_exactly_the_image_is_no_error",
     {"-s", "8", "a.img", "b.img"},
     {0, made("8", "a.img", 2) + made("8", "b.img", 2), {{"a.img", 8 * MIB}, {"b.img", 8 * MIB}}},
     {},
     file_size_limit(8 * MIB)},
    // An error the system reports only at close (NFS, FUSE, a quota): the
    // image is not done, and nothing after it is made.
    {"close_error_is_a_write_error",
     {"-s", "1", "a.img", "b.img", "c.img"},
     {1,
      made("1", "a.img", 1) + started("1", "b.img", 1) + WRITE_ERROR,
      {{"a.img", MIB}, {"b.img", MIB}}},
     {},
     failing("close", "b.img", 1),
     {"/dev/null"}},
    // An I/O error a few MiB in: the message follows the dots printed so
    // far, and the MiB written before it stay.
    {"write_error_in_fourth_mib",
     {"-s", "10", "a.img", "b.img"},
     {1, started("10", "a.img", 1) + WRITE_ERROR, {{"a.img", 3 * MIB}}},
     {},
     failing(WRITE_CALLS, "a.img", 4),
     {"/dev/null"}},
    {"write_error_in_ninth_mib_after_both_dots",
     {"-s", "10", "a.img", "b.img"},
     {1, started("10", "a.img", 2) + WRITE_ERROR, {{"a.img", 8 * MIB}}},
     {},
     failing(WRITE_CALLS, "a.img", 9),
     {"/dev/null"}},
    {"forced_directory_is_an_open_error",
     {"-s", "1", "a.img", "-f", "d", "c.img"},
     {1, made("1", "a.img", 1) + "blankvol: Is a directory\n", {{"a.img", MIB}}},
     {DIRECTORY_D}},
    {"missing_parent_is_an_open_error",
     {"-s", "1", "a.img", "missing/b.img", "c.img"},
     {1, made("1", "a.img", 1) + "blankvol: No such file or directory\n", {{"a.img", MIB}}}},
    // A directory's mode binds root too, which CI runs as.
    {"unwritable_directory_is_an_open_error",
     {"-s", "1", "a.img", "ro/b.img", "c.img"},
     {1, made("1", "a.img", 1) + "blankvol: Permission denied\n", {{"a.img", MIB}}},
     {{"ro", node::directory, "", 0, 0555}},
     {.permissions_bind_root = true}},

    // Standard error sent into an image's own path: the shell makes the
    // file first, so without -f it is skipped as existing and holds the
    // message; with -f the image and the progress line share the file.
    {"error_stream_into_the_image_path_skips_it",
     {"-s", "1", "a.img"},
     {.status = 0, .err = "", .files = {{"a.img", node::file, EXISTS}}},
     {},
     error_into("a.img")},
    {"forced_error_stream_into_the_image_path_shares_it",
     {"-f", "-s", "1", "a.img"},
     {.status = 0,
      .err = "",
      .files = {{"a.img", node::file, image_with_done_line(MIB, started("1", "a.img", 1).size())}}},
     {},
     error_into("a.img")},
    {"forced_error_stream_appended_to_the_image_path_lengthens_it",
     {"-f", "-s", "1", "a.img"},
     {.status = 0, .err = "", .files = {{"a.img", node::file, std::string(MIB, '\0') + DONE_LINE}}},
     {},
     error_into("a.img", true)},

    // A closed standard error would otherwise be the image's descriptor, and
    // the progress line would go into the image: sector 0 at the start, a
    // dot 7 MB in, and a size that is no whole number of sectors.
    {"closed_error_stream_1_mb", {"-s", "1", "a.img"}, {0, "", {{"a.img", MIB}}}, {}, closed({2})},
    {"closed_error_stream_10_mb",
     {"-s", "10", "a.img"},
     {0, "", {{"a.img", 10 * MIB}}},
     {},
     closed({2})},
    {"all_standard_streams_closed",
     {"-s", "1", "a.img", "b.img"},
     {0, "", {{"a.img", MIB}, {"b.img", MIB}}},
     {},
     closed({0, 1, 2})},
    {"closed_error_stream_forced_over_longer_file",
     {"-f", "-s", "1", "a.img"},
     {0, "", {{"a.img", MIB}}},
     {{"a.img", node::file, std::string(3 * MIB, 'x')}},
     closed({2})},
    {"closed_error_stream_keeps_existing_beside_new",
     {"-s", "1", "a.img", "b.img"},
     {0, "", {{"b.img", MIB}}},
     {EXISTING_A},
     closed({2})},
    {"no_dev_null_for_a_closed_stream_makes_nothing",
     {"-s", "1", "a.img"},
     {1, "blankvol: /dev/null: Permission denied\n"},
     {},
     closed({0}, true)},
    {"open_streams_do_not_need_dev_null",
     {"-s", "1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", MIB}}},
     {},
     closed({}, true)},
};

using fault = process_rows;

TEST_P(fault, fails_the_image_and_ends_the_run)
{
    run_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(faults, fault, ::testing::ValuesIn(FAULTS),
                         [](const auto &info) { return info.param.name; });

// A partly written image, left by a run that failed or was killed, under
// its name: the next run without -f skips it, leaving exactly its bytes, and
// -f makes it again in full.
struct partial_image_case {
    std::string name;
    std::vector<process_case> steps;
};

void PrintTo(const partial_image_case &c, std::ostream *os)
{
    *os << c.name;
}

partial_image_case partial_image(const std::string &name, bool killed)
{
    constexpr rlim_t LEFT = 2 * MIB + 100;
    const process_case first = size_limit_row("first", 5, LEFT, 1, killed);
    return {
        name,
        {{"first", {"-s", "5", "a.img"}, first.expected, {}, first.options},
         {"again", {"-s", "5", "a.img"}, {0, EXISTS, {{"a.img", LEFT}}}},
         {"forced", {"-f", "-s", "5", "a.img"}, {0, made("5", "a.img", 1), {{"a.img", 5 * MIB}}}}}};
}

const std::vector<partial_image_case> PARTIAL_IMAGES = {
    partial_image("failed_write_is_skipped_then_forced_whole", false),
    partial_image("killed_run_is_skipped_then_forced_whole", KILLED),
};

class partial : public table_of_runs<partial_image_case> {};

TEST_P(partial, image_stays_until_forced)
{
    run_steps(GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(partial_images, partial, ::testing::ValuesIn(PARTIAL_IMAGES),
                         [](const auto &info) { return info.param.name; });

#ifdef BLANKVOL_TOOL_FOR_WINDOWS
run_options invalid_handles(std::vector<int> descriptors)
{
    run_options options;
    options.invalid = std::move(descriptors);
    return options;
}

// A Windows parent may also hand over INVALID_HANDLE_VALUE, which the C
// runtime treats as no stream at all; and Windows words the open of a
// directory its own way.
const std::vector<process_case> WINDOWS_FAULTS = {
    {"invalid_standard_handles",
     {"-s", "1", "a.img", "b.img"},
     {0, "", {{"a.img", MIB}, {"b.img", MIB}}},
     {},
     invalid_handles({0, 1, 2})},
    {"invalid_error_handle_keeps_existing_beside_new",
     {"-s", "1", "a.img", "b.img"},
     {0, "", {{"b.img", MIB}}},
     {EXISTING_A},
     invalid_handles({2})},
    // An image large enough for dots: had standard error no NUL, the image
    // could take its descriptor, and the dots would land in it.
    {"invalid_error_handle_gets_nul_before_the_image",
     {"-s", "10", "a.img"},
     {0, "", {{"a.img", 10 * MIB}}},
     {},
     invalid_handles({2})},
    {"forced_directory_is_an_open_error_on_windows",
     {"-s", "1", "a.img", "-f", "d", "c.img"},
     {1, made("1", "a.img", 1) + "blankvol: Permission denied\n", {{"a.img", MIB}}},
     {DIRECTORY_D}},
};

INSTANTIATE_TEST_SUITE_P(windows_faults, fault, ::testing::ValuesIn(WINDOWS_FAULTS),
                         [](const auto &info) { return info.param.name; });
#endif

} // namespace
} // namespace blankvol_test
