// SPDX-License-Identifier: MIT
// The command line: options, their spellings and order, the size limit and
// size texts, operands and existing paths, each checked from outside.

#include "case_check.hpp"

#include <gtest/gtest.h>

namespace blankvol_test {
namespace {

const std::string KEEP = "precious contents\n";
const fixture_entry EXISTING_A{"a.img", node::file, KEEP};
const fixture_entry DIRECTORY_D{"d", node::directory, ""};
const fixture_entry DANGLING_L{"l.img", node::link, "target.img"};
// Past 2 GiB, where 32-bit file offsets end: only a build with 64-bit
// offsets can stat it or open it for writing.
const fixture_entry SPARSE_3_GIB{"big.img", node::file, "", 3 * 1024 * MIB};

// A size above the limit: its message and status 255, and nothing made.
process_case refused(const std::string &name, std::vector<std::string> args)
{
    return {name, std::move(args), {255, TOO_LARGE}};
}

// An option the parser does not understand: its diagnostic, then the hint,
// status 1, and nothing made.
process_case not_understood(const std::string &name, std::vector<std::string> args)
{
    return {name, std::move(args), {1, HELP_HINT, {}, true}};
}

// A run that makes a.img alone, of these bytes, its size shown as `shown`
// with `dots` dots, from these fixtures.
process_case makes_a_img(const std::string &name, std::vector<std::string> args,
                         const std::string &shown, int dots, std::int64_t bytes,
                         std::vector<fixture_entry> before = {})
{
    return {name,
            std::move(args),
            {0, made(shown, "a.img", dots), {{"a.img", bytes}}},
            std::move(before)};
}

const std::vector<process_case> CASES = {
    // Help and version end the run at once, before any operand is looked at.
    {"help", {"--help"}, {0, HELP_TEXT}},
    {"help_prefix_he", {"--he"}, {0, HELP_TEXT}},
    {"help_prefix_h", {"--h"}, {0, HELP_TEXT}},
    {"help_with_operands_makes_nothing", {"-s", "1", "a.img", "--help", "b.img"}, {0, HELP_TEXT}},
    {"version", {"--version"}, {0, VERSION_LINE}},
    {"version_prefix", {"--ver"}, {0, VERSION_LINE}},
    {"version_with_operand_makes_nothing", {"a.img", "--v"}, {0, VERSION_LINE}},
    {"version_before_large_size_wins", {"--version", "-s", "5000", "a.img"}, {0, VERSION_LINE}},
    refused("large_size_before_version_wins", {"-s", "5000", "--version", "a.img"}),
    {"help_before_unknown_option_wins", {"--help", "-x"}, {0, HELP_TEXT}},
    not_understood("unknown_option_before_help_wins", {"-x", "--help"}),

    // Refused options: the parser's diagnostic, then the hint.
    not_understood("short_h_is_unknown", {"-h", "a.img"}),
    not_understood("short_v_is_unknown", {"-v", "a.img"}),
    not_understood("unknown_short_option", {"a.img", "-q"}),
    not_understood("unknown_long_option", {"--bogus", "a.img"}),
    not_understood("force_takes_no_argument", {"--force=yes", "a.img"}),
    not_understood("help_takes_no_argument", {"--help=now"}),
    not_understood("short_size_needs_argument", {"a.img", "-s"}),
    not_understood("long_size_needs_argument", {"a.img", "--size"}),
    {"z_is_refused_without_diagnostic", {"-z", "a.img"}, {1, HELP_HINT}},
    {"z_grouped_is_refused", {"-fz", "a.img"}, {1, HELP_HINT}},
    {"z_is_refused_without_diagnostic_under_posixly_correct",
     {"-z", "a.img"},
     {1, HELP_HINT},
     {},
     {.posixly_correct = true}},

    // Every spelling of the size option.
    makes_a_img("size_short", {"-s", "2", "a.img"}, "2", 1, 2 * MIB),
    makes_a_img("size_short_attached", {"-s2", "a.img"}, "2", 1, 2 * MIB),
    makes_a_img("size_long", {"--size", "2", "a.img"}, "2", 1, 2 * MIB),
    makes_a_img("size_long_equals", {"--size=2", "a.img"}, "2", 1, 2 * MIB),
    makes_a_img("size_prefix_s", {"--s", "10", "a.img"}, "10", 2, 10 * MIB),
    makes_a_img("size_prefix_equals", {"--si=3", "a.img"}, "3", 1, 3 * MIB),

    // The size limit, and texts that would wrap a 32-bit conversion.
    refused("limit_refused_2001", {"-s", "2001", "a.img"}),
    refused("limit_refused_long_equals", {"a.img", "--size=2001"}),
    refused("limit_refused_with_sign_and_blank", {"-s", " +2001", "a.img"}),
    refused("huge_2147483648_refused", {"-s", "2147483648", "a.img"}),
    refused("huge_4294967297_refused", {"-s", "4294967297", "a.img"}),
    refused("huge_4294969296_refused", {"-s", "4294969296", "a.img"}),
    refused("huge_99999999999_refused", {"-s", "99999999999", "a.img"}),
    refused("huge_many_digits_refused", {"-s", std::string(40, '9'), "a.img"}),
    // Digits that reach the limit on the way and go on.
    refused("limit_digits_20000_refused", {"-s", "20000", "a.img"}),
    refused("limit_digits_20001_refused", {"-s", "20001", "a.img"}),
    refused("limit_digits_2000000000000_refused", {"-s", "2000000000000", "a.img"}),
    refused("limit_digits_after_zeros_refused", {"-s", "0000200000", "a.img"}),
    refused("limit_digits_2001_after_zeros_refused", {"-s", "00002001", "a.img"}),
    refused("later_large_size_refused", {"-s", "1", "-s", "2001", "a.img"}),
    refused("large_size_before_unknown_wins", {"-s", "2001", "-x", "a.img"}),
    not_understood("unknown_before_large_size_wins", {"-x", "-s", "2001", "a.img"}),

    // Size texts: converted like atoi, shown as typed (cut to 13 characters).
    {"no_size_makes_empty_images",
     {"a.img", "b.img"},
     {0, made("", "a.img", 0) + made("", "b.img", 0), {{"a.img", 0}, {"b.img", 0}}}},
    makes_a_img("size_zero", {"-s", "0", "a.img"}, "0", 0, 0),
    makes_a_img("size_letters_are_zero", {"-s", "abc", "a.img"}, "abc", 0, 0),
    makes_a_img("size_empty_is_zero", {"--size=", "a.img"}, "", 0, 0),
    makes_a_img("size_negative_is_empty", {"-s", "-5", "a.img"}, "-5", 0, 0),
    makes_a_img("size_below_32_bits_is_empty", {"-s", "-99999999999", "a.img"}, "-99999999999", 0,
                0),
    makes_a_img("size_leading_blank", {"-s", " 7", "a.img"}, " 7", 1, 7 * MIB),
    makes_a_img("size_leading_tab_newline", {"-s", "\t\n3", "a.img"}, "\t\n3", 1, 3 * MIB),
    makes_a_img("size_leading_vertical_tab", {"-s", "\v3", "a.img"}, "\v3", 1, 3 * MIB),
    makes_a_img("size_leading_form_feed", {"-s", "\f3", "a.img"}, "\f3", 1, 3 * MIB),
    makes_a_img("size_leading_carriage_return", {"-s", "\r3", "a.img"}, "\r3", 1, 3 * MIB),
    refused("size_after_all_six_blanks", {"-s", " \t\n\v\f\r2001", "a.img"}),
    makes_a_img("size_plus_sign", {"-s", "+2", "a.img"}, "+2", 1, 2 * MIB),
    makes_a_img("size_trailing_junk", {"-s", "3MB", "a.img"}, "3MB", 1, 3 * MIB),
    makes_a_img("size_text_13_shown_whole", {"-s", "0000000000001", "a.img"}, "0000000000001", 1,
                1 * MIB),
    makes_a_img("size_text_14_cut_to_13", {"-s", "00000000000012", "a.img"}, "0000000000001", 2,
                12 * MIB),
    makes_a_img("size_text_19_cut_to_13", {"-s", std::string(17, '0') + "10", "a.img"},
                std::string(13, '0'), 2, 10 * MIB),
    makes_a_img("later_size_wins", {"-s", "3", "-s", "1", "a.img"}, "1", 1, 1 * MIB),
    makes_a_img("later_shorter_size_text_replaces_whole",
                {"-s", "0000000000003", "--size=1", "a.img"}, "1", 1, 1 * MIB),
    {"one_size_for_all_operands",
     {"a.img", "-s", "2", "b.img"},
     {0, made("2", "a.img", 1) + made("2", "b.img", 1), {{"a.img", 2 * MIB}, {"b.img", 2 * MIB}}}},

    // Operands.
    {"no_arguments", {}, {1, TOO_FEW}},
    {"force_alone", {"-f"}, {1, TOO_FEW}},
    {"size_alone", {"-s", "5"}, {1, TOO_FEW}},
    {"double_dash_alone", {"--"}, {1, TOO_FEW}},
    {"double_dash_ends_options",
     {"-s", "1", "--", "-f", "--help"},
     {0, made("1", "-f", 1) + made("1", "--help", 1), {{"-f", MIB}, {"--help", MIB}}}},
    {"lone_dash_is_an_operand", {"-s", "1", "-"}, {0, made("1", "-", 1), {{"-", MIB}}}},
    {"posixly_correct_stops_at_first_operand",
     {"-s", "1", "a.img", "-f", "--help"},
     {0,
      made("1", "a.img", 1) + made("1", "-f", 1) + made("1", "--help", 1),
      {{"a.img", MIB}, {"-f", MIB}, {"--help", MIB}}},
     {},
     {.posixly_correct = true}},
    {"posixly_correct_options_first_still_work",
     {"--fo", "-s", "1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", MIB}}},
     {EXISTING_A},
     {.posixly_correct = true}},
    {"without_posixly_correct_later_options_count",
     {"-s", "1", "a.img", "-f", "--help"},
     {0, HELP_TEXT}},

    // Existing paths: skipped unless forced; the status stays 0.
    {"existing_file_kept", {"-s", "1", "a.img"}, {0, EXISTS}, {EXISTING_A}},
    makes_a_img("existing_file_forced_short", {"-f", "-s", "1", "a.img"}, "1", 1, MIB,
                {EXISTING_A}),
    makes_a_img("existing_file_forced_long", {"--force", "-s", "1", "a.img"}, "1", 1, MIB,
                {EXISTING_A}),
    makes_a_img("existing_file_forced_prefix", {"--fo", "-s", "1", "a.img"}, "1", 1, MIB,
                {EXISTING_A}),
    makes_a_img("force_grouped_with_size", {"-fs1", "a.img"}, "1", 1, MIB, {EXISTING_A}),
    makes_a_img("force_after_operand_applies", {"a.img", "-s", "1", "-f"}, "1", 1, MIB,
                {EXISTING_A}),
    {"forced_longer_file_is_cut",
     {"-f", "-s", "1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", MIB}}},
     {{"a.img", node::file, std::string(3 * MIB, 'x')}}},
    {"middle_operand_exists",
     {"-s", "1", "a.img", "b.img", "c.img"},
     {0, made("1", "a.img", 1) + EXISTS + made("1", "c.img", 1), {{"a.img", MIB}, {"c.img", MIB}}},
     {{"b.img", node::file, KEEP}}},
    {"all_operands_exist",
     {"-s", "1", "a.img", "d"},
     {0, EXISTS + EXISTS},
     {EXISTING_A, DIRECTORY_D}},
    {"existing_directory_kept", {"-s", "1", "d"}, {0, EXISTS}, {DIRECTORY_D}},
    // Anything else that exists is kept too: a FIFO is neither opened nor
    // waited on.
    {"existing_fifo_kept_and_run_goes_on",
     {"-s", "1", "p.img", "c.img"},
     {0, EXISTS + made("1", "c.img", 1), {{"c.img", MIB}}},
     {{"p.img", node::fifo, ""}}},
    // A trailing slash names the directory itself; without the existence test
    // the exclusive open would fail with "Is a directory" and end the run.
    {"existing_directory_with_slash_kept_and_run_goes_on",
     {"-s", "1", "d/", "c.img"},
     {0, EXISTS + made("1", "c.img", 1), {{"c.img", MIB}}},
     {DIRECTORY_D}},
    {"link_loop_kept", {"-s", "1", "l.img"}, {0, EXISTS}, {{"l.img", node::link, "l.img"}}},
    {"link_to_existing_file_kept",
     {"-s", "1", "l.img"},
     {0, EXISTS},
     {EXISTING_A, {"l.img", node::link, "a.img"}}},
    {"dangling_link_kept", {"-s", "1", "l.img"}, {0, EXISTS}, {DANGLING_L}},
    {"existing_file_over_2_gib_kept", {"-s", "1", "big.img"}, {0, EXISTS}, {SPARSE_3_GIB}},
    {"existing_file_over_2_gib_forced",
     {"-f", "-s", "1", "big.img"},
     {0, made("1", "big.img", 1), {{"big.img", MIB}}},
     {SPARSE_3_GIB}},
    {"dangling_link_forced_makes_target",
     {"-f", "-s", "1", "l.img"},
     {0, made("1", "l.img", 1), {{"target.img", MIB}}},
     {DANGLING_L}},
    // Names from scripts no one code page holds: each file gets exactly its
    // name, and the start line shows it as the UTF-8 it was given in.
    {"names_in_every_script_made_as_typed",
     {"-s", "1", "é€中.img", "😀.img", "Жж.img"},
     {0,
      made("1", "é€中.img", 1) + made("1", "😀.img", 1) + made("1", "Жж.img", 1),
      {{"é€中.img", MIB}, {"😀.img", MIB}, {"Жж.img", MIB}}}},

};

using command_line = process_rows;

TEST_P(command_line, behaves_as_expected)
{
    run_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(cases, command_line, ::testing::ValuesIn(CASES),
                         [](const auto &info) { return info.param.name; });

#ifdef BLANKVOL_TOOL_FOR_WINDOWS
const std::string INVALID_ARGUMENT = "blankvol: Invalid argument\n";
const run_options FROM_WINDOWS{.windows_parent = true};
// 200 and 100 units: each within a name's 255, together past MAX_PATH.
const std::string LONG_DIRECTORY(200, 'd');
const std::string LONG_NAME = std::string(96, 'n') + ".img";

// A name a Windows parent hands over, its \uXXXX the UTF-16 units no one
// can type, made as exactly these UTF-8 bytes.
process_case windows_name_made(const std::string &name, const std::string &typed,
                               const std::string &file)
{
    return {name, {"-s", "1", typed}, {0, made("1", file, 1), {{file, MIB}}}, {}, FROM_WINDOWS};
}

// Words from a Windows parent that name no file: the run stops there.
process_case windows_refused(const std::string &name, std::vector<std::string> args,
                             std::vector<fixture_entry> before = {})
{
    return {name, std::move(args), {1, INVALID_ARGUMENT}, std::move(before), FROM_WINDOWS};
}

// What only a Windows parent can hand the tool: UTF-16 that no one can
// type, such as a lone surrogate (\uD800 here is that one unit). No other
// file's name may be made from it: it is refused as the system refuses
// "a*b.img", and the run stops there.
const std::vector<process_case> WINDOWS_CASES = {
    windows_refused("lone_surrogate_is_an_invalid_argument", {"-s", "1", "a\\uD800b.img"}),
    {"lone_surrogate_ends_the_run_after_earlier_images",
     {"-s", "1", "a.img", "x\\uDC00.img", "c.img"},
     {1, made("1", "a.img", 1) + INVALID_ARGUMENT, {{"a.img", MIB}}},
     {},
     FROM_WINDOWS},
    // The file a replacement character would have named is not touched.
    {"forced_lone_surrogate_leaves_the_replacement_named_file",
     {"-f", "-s", "1", "a\\uD800b.img"},
     {1, INVALID_ARGUMENT},
     {{"a\xEF\xBF\xBD"
       "b.img",
       node::file, "precious contents\n"}},
     FROM_WINDOWS},
    windows_name_made("surrogate_pair_from_a_windows_parent_is_made", "\\uD83D\\uDE00.img",
                      "😀.img"),
    // Each edge of the conversion from UTF-16: the last unit of each
    // UTF-8 length and the first of the next, either side of the
    // surrogates, the first and last pair, and a pair that ends the name.
    windows_name_made("utf16_u0080_is_two_bytes", "\\u0080.img", "\xC2\x80.img"),
    windows_name_made("utf16_u07ff_is_two_bytes", "\\u07FF.img", "\xDF\xBF.img"),
    windows_name_made("utf16_u0800_is_three_bytes", "\\u0800.img", "\xE0\xA0\x80.img"),
    windows_name_made("utf16_ud7ff_below_the_surrogates", "\\uD7FF.img", "\xED\x9F\xBF.img"),
    windows_name_made("utf16_ue000_above_the_surrogates", "\\uE000.img", "\xEE\x80\x80.img"),
    windows_name_made("utf16_uffff_is_three_bytes", "\\uFFFF.img", "\xEF\xBF\xBF.img"),
    windows_name_made("utf16_first_pair_u10000_is_four_bytes", "\\uD800\\uDC00.img",
                      "\xF0\x90\x80\x80.img"),
    windows_name_made("utf16_last_pair_u10ffff_is_four_bytes", "\\uDBFF\\uDFFF.img",
                      "\xF4\x8F\xBF\xBF.img"),
    windows_name_made("utf16_pair_ending_the_name_is_made", "x\\uD83D\\uDE00", "x😀"),
    windows_refused("utf16_high_surrogate_ending_the_name_is_refused", {"-s", "1", "x\\uD83D"}),
    windows_refused("utf16_high_surrogate_before_ue000_is_refused",
                    {"-s", "1", "\\uD800\\uE000.img"}),
    windows_refused("utf16_high_surrogate_before_a_high_one_is_refused",
                    {"-s", "1", "\\uD800\\uDBFF.img"}),
    windows_refused("utf16_lone_last_low_surrogate_is_refused", {"-s", "1", "\\uDFFF.img"}),
    // cmd hands a wildcard over as typed: it names no file, and no file it
    // would match is touched, forced or not.
    windows_refused("wildcard_star_is_refused_not_expanded", {"-s", "1", "*.img"}, {EXISTING_A}),
    windows_refused("forced_wildcard_star_is_refused_not_expanded", {"-f", "-s", "1", "*.img"},
                    {EXISTING_A}),
    windows_refused("forced_wildcard_question_mark_is_refused_not_expanded",
                    {"-f", "-s", "1", "a?img"}, {EXISTING_A}),
    // The manifest makes the tool long-path aware: a path of more than
    // MAX_PATH (260) units is made whole.
    {"path_longer_than_max_path_is_made",
     {"-s", "1", LONG_DIRECTORY + "/" + LONG_NAME},
     {0, made("1", LONG_DIRECTORY + "/" + LONG_NAME, 1), {{LONG_DIRECTORY + "/" + LONG_NAME, MIB}}},
     {{LONG_DIRECTORY, node::directory, ""}},
     FROM_WINDOWS},
    // A Windows parent sees the exit code whole: 255, not -1.
    {"limit_refused_255_to_a_windows_parent",
     {"-s", "2001", "a.img"},
     {255, TOO_LARGE},
     {},
     FROM_WINDOWS},
};

INSTANTIATE_TEST_SUITE_P(windows_cases, command_line, ::testing::ValuesIn(WINDOWS_CASES),
                         [](const auto &info) { return info.param.name; });

// A batch file checks a status with "if errorlevel 1", true for 1 and
// above: a refused size must be one of those. cmd runs the line as wine
// hands it over, so the tool's path is unquoted and may hold no blank.
TEST(windows_batch, refused_size_is_an_errorlevel)
{
    const std::string tool = windows_path(tool_path());
    if (tool.find(' ') != std::string::npos)
        GTEST_SKIP() << tool << " holds a blank, which cmd /c would split";
    sandbox box;
    const auto before = box.snapshot();
    const run_result result =
        box.run({"/c", tool + " -s 2001 a.img & if errorlevel 1 (exit 3) else (exit 4)"},
                {.program = "cmd"});
    check_run(box, before, result, {3, TOO_LARGE});
}
#endif

} // namespace
} // namespace blankvol_test
