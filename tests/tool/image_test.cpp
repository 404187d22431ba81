// SPDX-License-Identifier: MIT
// The image writer seen from outside: sizes, progress dots, the largest
// image, and the counts that do not depend on the machine's speed: write(2)
// calls on the image and peak memory.

#include "case_check.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <map>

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

// Dots count from sector 0, one every 15000 sectors: 271 MB (555,008
// sectors) has 38 and 520 MB (1,064,960) has 71, where one sector more or
// less in the interval gives 37 and 72.
const std::vector<size_case> SIZES = {
    {"mb_0", "0", 0, 0},
    {"mb_1", "1", 1 * MIB, 1},
    {"mb_7", "7", 7 * MIB, 1},
    {"mb_8", "8", 8 * MIB, 2},
    {"mb_14", "14", 14 * MIB, 2},
    {"mb_100", "100", 100 * MIB, 14},
    {"mb_271_to_null", "271", 0, 38, true},
    {"mb_520_to_null", "520", 0, 71, true},
    {"mb_1000_to_null", "1000", 0, 137, true},
    // The one size up to the limit that is a whole number of dot intervals
    // (3,840,000 sectors, 256 x 15000): a dot loop that runs one step too
    // far prints 257.
    {"mb_1875_to_null", "1875", 0, 256, true},
    {"mb_2000_to_null", "2000", 0, 274, true},
};

class image_size : public table_of_runs<size_case> {};

TEST_P(image_size, has_every_byte_and_its_dots)
{
    const size_case &c = GetParam();
    if (c.to_null) {
        run_case({c.name,
                  {"-f", "-s", c.size, "/dev/null"},
                  {0, made(c.size, "/dev/null", c.dots)},
                  {},
                  {},

                  {"/dev/null"}});
    } else {
        run_case({c.name,
                  {"-s", c.size, "a.img"},
                  {0, made(c.size, "a.img", c.dots), {{"a.img", c.bytes}}}});
    }
}

INSTANTIATE_TEST_SUITE_P(sizes, image_size, ::testing::ValuesIn(SIZES),
                         [](const auto &info) { return info.param.name; });

// The largest accepted image, written for real, in a directory of this
// test's own in the build tree: each run clears it first, so a run killed
// mid-image leaves nothing behind past the next one, and a shared
// directory never holds a name of ours.
TEST(image_limit, largest_size_is_written_in_full)
{
    const std::filesystem::path dir = BLANKVOL_LARGE_IMAGE_DIR;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct statvfs room;
    ASSERT_EQ(statvfs(dir.c_str(), &room), 0);
    const auto free_bytes = static_cast<std::int64_t>(room.f_bavail) * room.f_frsize;
    if (free_bytes < 2100 * MIB)
        SKIP_FOR_WANT_OF(dir.string() + " has " + std::to_string(free_bytes / MIB) +
                         " MiB free, less than the 2100 MiB the largest image needs");
    const std::string why = allocation_not_shown(dir);
    if (!why.empty())
        SKIP_FOR_WANT_OF(why);
    {
        sandbox box(dir);
        const auto before = box.snapshot();
        check_run(box, before, box.run({"-s", "2000", "big.img"}),
                  {0, made("2000", "big.img", 274), {{"big.img", 2000 * MIB}}});
    }
    std::filesystem::remove_all(dir);
}

// Calls that write to the image's descriptor, counted with strace: every
// one of the write family, since C libraries differ in which they use
// (glibc's stdio calls write, musl's writev). The image's descriptor is the
// one that takes the image's bytes: under wine it comes from wine's server,
// with no open of a.img by the tool's process to find it by. Each process
// gets a trace file of its own (-ff), so no call is split across lines.
struct descriptor_writes {
    int calls = 0;
    std::int64_t bytes = 0;
};

descriptor_writes image_write_calls(const std::string &strace, int megabytes)
{
    sandbox box;
    const std::filesystem::path traces = box.path() / "traces";
    std::filesystem::create_directory(traces);
    // LeakSanitizer cannot run under a tracer; the count is the same without it.
    const run_result result =
        box.run({"-s", std::to_string(megabytes), "a.img"},
                {.wrapper = {strace, "-f", "-ff", "-qq", "-o", (traces / "trace").string(), "-e",
                             "trace=write,writev,pwrite64,pwritev,pwritev2"},
                 .environment = {"ASAN_OPTIONS=detect_leaks=0"}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(check_zero_file(box.path() / "a.img", megabytes * MIB), "");
    descriptor_writes most;
    for (const auto &trace : std::filesystem::directory_iterator(traces)) {
        std::map<std::string, descriptor_writes> by_descriptor;
        std::ifstream in(trace.path());
        std::string line;
        while (std::getline(in, line)) {
            const auto open_paren = line.find('(');
            const auto comma = line.find(',');
            const auto equals = line.rfind(") = ");
            if (open_paren == std::string::npos || comma == std::string::npos ||
                equals == std::string::npos || equals + 4 >= line.size() ||
                std::isdigit(static_cast<unsigned char>(line[equals + 4])) == 0)
                continue;
            descriptor_writes &w =
                by_descriptor[line.substr(open_paren + 1, comma - open_paren - 1)];
            w.calls++;
            w.bytes += std::stoll(line.substr(equals + 4));
        }
        for (const auto &[fd, w] : by_descriptor) {
            if (w.bytes > most.bytes)
                most = w;
        }
    }
    return most;
}

// One write per MiB: a run of 2048 records goes to the kernel in one call.
TEST(image_counts, one_write_call_per_mib)
{
    const std::string strace = find_program("strace");
    if (strace.empty())
        SKIP_FOR_WANT_OF_TOOL("strace is not installed (Debian package strace)");
    const descriptor_writes writes = image_write_calls(strace, 100);
    EXPECT_EQ(writes.bytes, 100 * MIB) << "bytes on the descriptor that took the most";
    EXPECT_GE(writes.calls, 100);
    EXPECT_LE(writes.calls, 102) << "write-family calls on the image for a 100 MB image";
}

// Peak memory, as the least of three runs, since one run's varies by a few
// hundred KiB.
long least_peak_kib(const sandbox &box, const std::string &megabytes)
{
    long least = 0;
    for (int run = 0; run < 3; run++) {
        const run_result result = box.run({"-f", "-s", megabytes, "/dev/null"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(result.err.ends_with("blankvol: Done.\n")) << result.err;
        least = run == 0 ? result.max_rss_kib : std::min(least, result.max_rss_kib);
    }
    return least;
}

// The buffers are static, so peak memory does not grow with the image.
TEST(image_counts, peak_memory_does_not_grow_with_size)
{
    // qemu-user's peak or wine's, which moves by more than the bound from one run to the next.
    if (runs_under_emulator())
        GTEST_SKIP()
            << "the emulator's own memory is counted, and it varies from run to run by more "
               "than the bound";
    if (!is_expected_device("/dev/null"))
        SKIP_FOR_WANT_OF("/dev/null is not the character device it should be");
    sandbox box;
    const long small = least_peak_kib(box, "1");
    const long large = least_peak_kib(box, "500");
    EXPECT_LE(large, small + 512) << "least peak resident KiB of three runs: " << small
                                  << " for 1 MB, " << large << " for 500 MB";
}

// Resident anonymous memory in KiB, from /proc: the pages a process has
// written itself (heap, stack, data, relocations), not the file pages of its
// program and libraries, which differ with the build's flags and the root.
long anonymous_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (status >> field) {
        if (field == "RssAnon:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

struct mid_image_memory {
    long early_kib = -1; // after 16 MiB
    long late_kib = -1;  // after 480 MiB
};

// Runs a program (its words, the image path among them) that writes a
// 500 MB image into a pipe in a fresh sandbox, and reads its anonymous
// memory twice while it waits on the pipe, so that what it holds mid-image
// is measured, whatever it frees before it exits.
mid_image_memory anonymous_mid_image(const std::vector<std::string> &words)
{
    constexpr std::int64_t EARLY = 16 * MIB;
    constexpr std::int64_t LATE = 480 * MIB;
    constexpr std::int64_t WHOLE = 500 * MIB;
    mid_image_memory memory;
    sandbox box;
    const std::filesystem::path pipe = box.path() / "pipe.img";
    const std::filesystem::path err = box.path() / "err";
    if (mkfifo(pipe.c_str(), 0600) != 0) {
        ADD_FAILURE() << "mkfifo " << pipe;
        return memory;
    }
    // A reader that never blocks on its open, so a program that fails
    // before it opens the pipe cannot hang the test.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0 || fcntl(reader, F_SETFL, 0) != 0) {
        ADD_FAILURE() << "cannot read " << pipe;
        return memory;
    }
    std::vector<std::string> args = words;
    std::vector<char *> argv;
    for (auto &w : args)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (null_fd < 0 || err_fd < 0 || dup2(null_fd, 0) < 0 || dup2(null_fd, 1) < 0 ||
            dup2(err_fd, 2) < 0 || close(reader) != 0 || chdir(box.path().c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // A pipe of a MiB, where the system allows it, takes a MiB per wake-up.
#ifdef F_SETPIPE_SZ
    fcntl(reader, F_SETPIPE_SZ, static_cast<int>(MIB));
#endif
    static std::array<char, 1 << 20> chunk;
    std::int64_t got = 0;
    int wait_status = 0;
    bool ended = false;
    while (!ended) {
        const ssize_t n = read(reader, chunk.data(), chunk.size());
        if (n > 0) {
            const std::int64_t before = got;
            got += n;
            // Past each mark the writer soon waits on the full pipe, alive.
            if (before < EARLY && got >= EARLY)
                memory.early_kib = anonymous_kib(pid);
            if (before < LATE && got >= LATE)
                memory.late_kib = anonymous_kib(pid);
        } else if (n == 0 || errno != EINTR) {
            // No writer yet, or none any more: done once the program has ended.
            if (waitpid(pid, &wait_status, WNOHANG) == pid)
                ended = true;
            else
                usleep(1000);
        }
    }
    close(reader);
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0)
        << words[0] << " ended with wait status " << wait_status;
    EXPECT_EQ(got, WHOLE) << "bytes " << words[0] << " wrote into the pipe";
    std::ifstream err_in(err);
    const std::string err_text{std::istreambuf_iterator<char>(err_in), {}};
    if (words[0] == tool_path()) {
        EXPECT_TRUE(err_text.ends_with("blankvol: Done.\n")) << err_text;
    }
    return memory;
}

// The zero data is never written in user space, so its pages stay the
// kernel's zero page: mid-image, the tool holds no more anonymous memory
// after 480 MiB than after 16, nor more than the bare write(2) loop of the
// benchmark. Only anonymous memory is compared: it is what each program
// itself makes, the same whatever flags it was built with, where the file
// pages of the program and the C library differ from one build and root to
// another by more than a bound would allow. A 1 MiB buffer written once
// adds 1024 KiB to it. Under an emulator or a sanitizer the figures are
// theirs.
TEST(image_counts, image_data_costs_no_memory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own memory is counted";
#endif
    if (runs_under_emulator())
        GTEST_SKIP() << "the emulator's own memory is counted";
    if (!is_expected_device("/dev/null"))
        SKIP_FOR_WANT_OF("/dev/null is not the character device it should be");
    const mid_image_memory tool = anonymous_mid_image({tool_path(), "-f", "-s", "500", "pipe.img"});
    const mid_image_memory floor = anonymous_mid_image({BLANKVOL_ZERO_FLOOR, "pipe.img", "500"});
    std::cout << "resident anonymous KiB after 16 and 480 MiB of a 500 MB image: blankvol "
              << tool.early_kib << " and " << tool.late_kib << ", the bare write loop "
              << floor.early_kib << " and " << floor.late_kib << "\n";
    ASSERT_GE(tool.early_kib, 0) << "no figure from /proc";
    ASSERT_GE(floor.early_kib, 0) << "no figure from /proc";
    EXPECT_LE(tool.late_kib, tool.early_kib + 256)
        << "resident anonymous KiB of blankvol after 16 MiB: " << tool.early_kib
        << ", after 480 MiB: " << tool.late_kib;
    EXPECT_LE(tool.early_kib, floor.early_kib + 256)
        << "resident anonymous KiB after 16 MiB: blankvol " << tool.early_kib
        << ", the bare write loop " << floor.early_kib;
}

} // namespace
} // namespace blankvol_test
