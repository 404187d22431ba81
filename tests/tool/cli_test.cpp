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
    {"unknown_option_before_help_wins", {"-x", "--help"}, {1, HELP_HINT, {}, true}},

    // Refused options: the parser's diagnostic, then the hint.
    {"short_h_is_unknown", {"-h", "a.img"}, {1, HELP_HINT, {}, true}},
    {"short_v_is_unknown", {"-v", "a.img"}, {1, HELP_HINT, {}, true}},
    {"unknown_short_option", {"a.img", "-q"}, {1, HELP_HINT, {}, true}},
    {"unknown_long_option", {"--bogus", "a.img"}, {1, HELP_HINT, {}, true}},
    {"force_takes_no_argument", {"--force=yes", "a.img"}, {1, HELP_HINT, {}, true}},
    {"help_takes_no_argument", {"--help=now"}, {1, HELP_HINT, {}, true}},
    {"short_size_needs_argument", {"a.img", "-s"}, {1, HELP_HINT, {}, true}},
    {"long_size_needs_argument", {"a.img", "--size"}, {1, HELP_HINT, {}, true}},
    {"z_is_refused_without_diagnostic", {"-z", "a.img"}, {1, HELP_HINT}},
    {"z_grouped_is_refused", {"-fz", "a.img"}, {1, HELP_HINT}},
    {"z_is_refused_without_diagnostic_under_posixly_correct",
     {"-z", "a.img"},
     {1, HELP_HINT},
     {},
     {.posixly_correct = true}},

    // Every spelling of the size option.
    {"size_short", {"-s", "2", "a.img"}, {0, made("2", "a.img", 1), {{"a.img", 2 * MIB}}}},
    {"size_short_attached", {"-s2", "a.img"}, {0, made("2", "a.img", 1), {{"a.img", 2 * MIB}}}},
    {"size_long", {"--size", "2", "a.img"}, {0, made("2", "a.img", 1), {{"a.img", 2 * MIB}}}},
    {"size_long_equals", {"--size=2", "a.img"}, {0, made("2", "a.img", 1), {{"a.img", 2 * MIB}}}},
    {"size_prefix_s", {"--s", "10", "a.img"}, {0, made("10", "a.img", 2), {{"a.img", 10 * MIB}}}},
    {"size_prefix_equals", {"--si=3", "a.img"}, {0, made("3", "a.img", 1), {{"a.img", 3 * MIB}}}},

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
    {"unknown_before_large_size_wins", {"-x", "-s", "2001", "a.img"}, {1, HELP_HINT, {}, true}},

    // Size texts: converted like atoi, shown as typed (cut to 13 characters).
    {"no_size_makes_empty_images",
     {"a.img", "b.img"},
     {0, made("", "a.img", 0) + made("", "b.img", 0), {{"a.img", 0}, {"b.img", 0}}}},
    {"size_zero", {"-s", "0", "a.img"}, {0, made("0", "a.img", 0), {{"a.img", 0}}}},
    {"size_letters_are_zero", {"-s", "abc", "a.img"}, {0, made("abc", "a.img", 0), {{"a.img", 0}}}},
    {"size_empty_is_zero", {"--size=", "a.img"}, {0, made("", "a.img", 0), {{"a.img", 0}}}},
    {"size_negative_is_empty", {"-s", "-5", "a.img"}, {0, made("-5", "a.img", 0), {{"a.img", 0}}}},
    {"size_below_32_bits_is_empty",
     {"-s", "-99999999999", "a.img"},
     {0, made("-99999999999", "a.img", 0), {{"a.img", 0}}}},
    {"size_leading_blank",
     {"-s", " 7", "a.img"},
     {0, made(" 7", "a.img", 1), {{"a.img", 7 * MIB}}}},
    {"size_leading_tab_newline",
     {"-s", "\t\n3", "a.img"},
     {0, made("\t\n3", "a.img", 1), {{"a.img", 3 * MIB}}}},
    {"size_leading_vertical_tab",
     {"-s", "\v3", "a.img"},
     {0, made("\v3", "a.img", 1), {{"a.img", 3 * MIB}}}},
    {"size_leading_form_feed",
     {"-s", "\f3", "a.img"},
     {0, made("\f3", "a.img", 1), {{"a.img", 3 * MIB}}}},
    {"size_leading_carriage_return",
     {"-s", "\r3", "a.img"},
     {0, made("\r3", "a.img", 1), {{"a.img", 3 * MIB}}}},
    refused("size_after_all_six_blanks", {"-s", " \t\n\v\f\r2001", "a.img"}),
    {"size_plus_sign", {"-s", "+2", "a.img"}, {0, made("+2", "a.img", 1), {{"a.img", 2 * MIB}}}},
    {"size_trailing_junk",
     {"-s", "3MB", "a.img"},
     {0, made("3MB", "a.img", 1), {{"a.img", 3 * MIB}}}},
    {"size_text_13_shown_whole",
     {"-s", "0000000000001", "a.img"},
     {0, made("0000000000001", "a.img", 1), {{"a.img", 1 * MIB}}}},
    {"size_text_14_cut_to_13",
     {"-s", "00000000000012", "a.img"},
     {0, made("0000000000001", "a.img", 2), {{"a.img", 12 * MIB}}}},
    {"size_text_19_cut_to_13",
     {"-s", std::string(17, '0') + "10", "a.img"},
     {0, made(std::string(13, '0'), "a.img", 2), {{"a.img", 10 * MIB}}}},
    {"later_size_wins",
     {"-s", "3", "-s", "1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", 1 * MIB}}}},
    {"later_shorter_size_text_replaces_whole",
     {"-s", "0000000000003", "--size=1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", 1 * MIB}}}},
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
    {"existing_file_forced_short",
     {"-f", "-s", "1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", MIB}}},
     {EXISTING_A}},
    {"existing_file_forced_long",
     {"--force", "-s", "1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", MIB}}},
     {EXISTING_A}},
    {"existing_file_forced_prefix",
     {"--fo", "-s", "1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", MIB}}},
     {EXISTING_A}},
    {"force_grouped_with_size",
     {"-fs1", "a.img"},
     {0, made("1", "a.img", 1), {{"a.img", MIB}}},
     {EXISTING_A}},
    {"force_after_operand_applies",
     {"a.img", "-s", "1", "-f"},
     {0, made("1", "a.img", 1), {{"a.img", MIB}}},
     {EXISTING_A}},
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

// What only a Windows parent can hand the tool: UTF-16 that no one can
// type, such as a lone surrogate (\uD800 here is that one unit). No other
// file's name may be made from it: it is refused as the system refuses
// "a*b.img", and the run stops there.
const std::vector<process_case> WINDOWS_CASES = {
    {"lone_surrogate_is_an_invalid_argument",
     {"-s", "1", "a\\uD800b.img"},
     {1, INVALID_ARGUMENT},
     {},
     FROM_WINDOWS},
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
    {"surrogate_pair_from_a_windows_parent_is_made",
     {"-s", "1", "\\uD83D\\uDE00.img"},
     {0, made("1", "😀.img", 1), {{"😀.img", MIB}}},
     {},
     FROM_WINDOWS},
    // Each edge of the conversion from UTF-16: the last unit of each
    // UTF-8 length and the first of the next, either side of the
    // surrogates, the first and last pair, and a pair that ends the name.
    {"utf16_u0080_is_two_bytes",
     {"-s", "1", "\\u0080.img"},
     {0, made("1", "\xC2\x80.img", 1), {{"\xC2\x80.img", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_u07ff_is_two_bytes",
     {"-s", "1", "\\u07FF.img"},
     {0, made("1", "\xDF\xBF.img", 1), {{"\xDF\xBF.img", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_u0800_is_three_bytes",
     {"-s", "1", "\\u0800.img"},
     {0, made("1", "\xE0\xA0\x80.img", 1), {{"\xE0\xA0\x80.img", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_ud7ff_below_the_surrogates",
     {"-s", "1", "\\uD7FF.img"},
     {0, made("1", "\xED\x9F\xBF.img", 1), {{"\xED\x9F\xBF.img", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_ue000_above_the_surrogates",
     {"-s", "1", "\\uE000.img"},
     {0, made("1", "\xEE\x80\x80.img", 1), {{"\xEE\x80\x80.img", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_uffff_is_three_bytes",
     {"-s", "1", "\\uFFFF.img"},
     {0, made("1", "\xEF\xBF\xBF.img", 1), {{"\xEF\xBF\xBF.img", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_first_pair_u10000_is_four_bytes",
     {"-s", "1", "\\uD800\\uDC00.img"},
     {0, made("1", "\xF0\x90\x80\x80.img", 1), {{"\xF0\x90\x80\x80.img", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_last_pair_u10ffff_is_four_bytes",
     {"-s", "1", "\\uDBFF\\uDFFF.img"},
     {0, made("1", "\xF4\x8F\xBF\xBF.img", 1), {{"\xF4\x8F\xBF\xBF.img", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_pair_ending_the_name_is_made",
     {"-s", "1", "x\\uD83D\\uDE00"},
     {0, made("1", "x😀", 1), {{"x😀", MIB}}},
     {},
     FROM_WINDOWS},
    {"utf16_high_surrogate_ending_the_name_is_refused",
     {"-s", "1", "x\\uD83D"},
     {1, INVALID_ARGUMENT},
     {},
     FROM_WINDOWS},
    {"utf16_high_surrogate_before_ue000_is_refused",
     {"-s", "1", "\\uD800\\uE000.img"},
     {1, INVALID_ARGUMENT},
     {},
     FROM_WINDOWS},
    {"utf16_high_surrogate_before_a_high_one_is_refused",
     {"-s", "1", "\\uD800\\uDBFF.img"},
     {1, INVALID_ARGUMENT},
     {},
     FROM_WINDOWS},
    {"utf16_lone_last_low_surrogate_is_refused",
     {"-s", "1", "\\uDFFF.img"},
     {1, INVALID_ARGUMENT},
     {},
     FROM_WINDOWS},
    // cmd hands a wildcard over as typed: it names no file, and no file it
    // would match is touched, forced or not.
    {"wildcard_star_is_refused_not_expanded",
     {"-s", "1", "*.img"},
     {1, INVALID_ARGUMENT},
     {EXISTING_A},
     FROM_WINDOWS},
    {"forced_wildcard_star_is_refused_not_expanded",
     {"-f", "-s", "1", "*.img"},
     {1, INVALID_ARGUMENT},
     {EXISTING_A},
     FROM_WINDOWS},
    {"forced_wildcard_question_mark_is_refused_not_expanded",
     {"-f", "-s", "1", "a?img"},
     {1, INVALID_ARGUMENT},
     {EXISTING_A},
     FROM_WINDOWS},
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
