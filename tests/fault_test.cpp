// Faults the operating system injects into a run: a full device, a
// file-size limit reached while writing or only when the stream is closed,
// and opens that fail. A failed image is never reported as done.

#include "case_check.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace blankvol_test
{
namespace
{

// A file the failed write leaves behind: zero bytes, no more than allowed.
struct partial_image {
    std::string name;
    std::int64_t max_bytes;
};

struct fault_case {
    std::string name;
    std::vector<std::string> args;
    rlim_t file_size_limit;
    expectation expected;
    std::vector<partial_image> partial = {};
    std::vector<fixture_entry> before = {};
};

// The writer's own stream buffer; a limit of exactly this much lets the
// first flush through and fails only the one at close.
constexpr rlim_t STREAM_BUFFER = MIB;

void PrintTo(const fault_case &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<fault_case> FAULTS = {
    {"full_device_is_a_write_error",
     {"-f", "-s", "1", "/dev/full", "a.img"},
     RLIM_INFINITY,
     {1, started("1", "/dev/full", 1) + WRITE_ERROR}},
    {"full_device_keeps_earlier_images",
     {"-s", "1", "a.img", "-f", "/dev/full", "b.img"},
     RLIM_INFINITY,
     {1, made("1", "a.img", 1) + started("1", "/dev/full", 1) + WRITE_ERROR, {{"a.img", MIB}}}},
    {"size_limit_mid_image",
     {"-s", "10", "a.img", "b.img"},
     3 * MIB + 100,
     {1, started("10", "a.img", 1) + WRITE_ERROR},
     {{"a.img", 3 * MIB + 100}}},
    {"size_limit_one_sector_short_fails_at_close",
     {"-s", "1", "a.img", "b.img"},
     MIB - 512,
     {1, started("1", "a.img", 1) + WRITE_ERROR},
     {{"a.img", MIB - 512}}},
    {"size_limit_100_bytes",
     {"-s", "1", "a.img", "b.img"},
     100,
     {1, started("1", "a.img", 1) + WRITE_ERROR},
     {{"a.img", 100}}},
    {"size_limit_4_kib",
     {"-s", "1", "a.img", "b.img"},
     4096,
     {1, started("1", "a.img", 1) + WRITE_ERROR},
     {{"a.img", 4096}}},
    {"size_limit_one_buffer_for_two_buffers",
     {"-s", "2", "a.img", "b.img"},
     STREAM_BUFFER,
     {1, started("2", "a.img", 1) + WRITE_ERROR},
     {{"a.img", STREAM_BUFFER}}},
    {"forced_directory_is_an_open_error",
     {"-s", "1", "a.img", "-f", "d", "c.img"},
     RLIM_INFINITY,
     {1, made("1", "a.img", 1) + "blankvol: Is a directory\n", {{"a.img", MIB}}},
     {},
     {{"d", node::directory, ""}}},
    {"missing_parent_is_an_open_error",
     {"-s", "1", "a.img", "missing/b.img", "c.img"},
     RLIM_INFINITY,
     {1, made("1", "a.img", 1) + "blankvol: No such file or directory\n", {{"a.img", MIB}}}},
};

class fault : public ::testing::TestWithParam<fault_case>
{
};

TEST_P(fault, fails_the_image_and_ends_the_run)
{
    const fault_case &c = GetParam();
    sandbox box;
    create_fixtures(box, c.before);
    const auto before = box.snapshot();
    run_options options;
    options.file_size_limit = c.file_size_limit;
    const run_result result = box.run(c.args, options);

    expectation expected = c.expected;
    for (const auto &p : c.partial) {
        struct stat status;
        ASSERT_EQ(lstat((box.path() / p.name).c_str(), &status), 0) << p.name << " must stay";
        EXPECT_LE(status.st_size, p.max_bytes);
        expected.images.push_back({p.name, status.st_size});
    }
    check_run(box, before, result, expected);
}

INSTANTIATE_TEST_SUITE_P(faults, fault, ::testing::ValuesIn(FAULTS),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace blankvol_test
