// SPDX-License-Identifier: MIT
// The image writer seen from outside: sizes, progress dots, and what a
// failed open or write leaves behind.

#include "case_check.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace blankvol_test {
namespace {

struct size_case {
    std::string name;
    std::string size;
    std::int64_t bytes;
    int dots;
    bool to_null = false; // large sizes go to /dev/null so the test stays light
};

void PrintTo(const size_case &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<size_case> SIZES = {
    {"mb_0", "0", 0, 0},
    {"mb_1", "1", 1 * MIB, 1},
    {"mb_7", "7", 7 * MIB, 1},
    {"mb_8", "8", 8 * MIB, 2},
    {"mb_14", "14", 14 * MIB, 2},
    {"mb_100", "100", 100 * MIB, 14},
    {"mb_1000_to_null", "1000", 0, 137, true},
    {"mb_2000_to_null", "2000", 0, 274, true},
};

class image_size : public ::testing::TestWithParam<size_case> {};

TEST_P(image_size, has_every_byte_and_its_dots)
{
    const size_case &c = GetParam();
    EXPECT_EQ(dots_for_megabytes(std::stoll(c.size)), c.dots);
    if (c.to_null) {
        run_case(
            {c.name, {"-f", "-s", c.size, "/dev/null"}, {0, made(c.size, "/dev/null", c.dots)}});
    } else {
        run_case({c.name,
                  {"-s", c.size, "a.img"},
                  {0, made(c.size, "a.img", c.dots), {{"a.img", c.bytes}}}});
    }
}

INSTANTIATE_TEST_SUITE_P(sizes, image_size, ::testing::ValuesIn(SIZES),
                         [](const auto &info) { return info.param.name; });

// The largest accepted image, written for real. tmpfs keeps a small disk
// out of it where there is one.
TEST(image_limit, largest_size_is_written_in_full)
{
    struct stat status;
    const std::filesystem::path parent = stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
    sandbox box(parent);
    const auto before = box.snapshot();
    check_run(box, before, box.run({"-s", "2000", "big.img"}),
              {0, made("2000", "big.img", 274), {{"big.img", 2000 * MIB}}});
}

} // namespace
} // namespace blankvol_test
