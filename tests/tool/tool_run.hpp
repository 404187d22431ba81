// SPDX-License-Identifier: MIT
// Runs the built blankvol in a fresh directory and reports what a caller
// sees: the exit status, both output streams and the files left behind.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace blankvol_test {

inline constexpr std::int64_t MIB = 1024 * 1024;

struct run_result {
    int status = -1;      // exit status, or -1 when killed
    int term_signal = 0;  // the signal that killed it, or 0
    long max_rss_kib = 0; // peak resident memory, as wait4 reports it
    std::string out;
    std::string err;
};

// strace makes the nth of these system calls (strace's names, comma
// separated) on one file of the sandbox fail with EIO: only that file's
// descriptor, whichever calls the C library uses for it.
struct injected_error {
    std::string calls;
    std::string file;
    int nth = 1;
};

struct run_options {
    bool posixly_correct = false;           // POSIXLY_CORRECT is removed unless this is set
    rlim_t file_size_limit = RLIM_INFINITY; // RLIMIT_FSIZE, with SIGXFSZ ignored...
    bool file_size_signal = false;          // ...or left to kill, as in a normal shell
    std::vector<int> closed = {};           // standard descriptors the tool starts without
    std::string error_into = {};        // standard error opened on this sandbox file, as 2> does...
    bool error_appends = false;         // ...or as 2>> does
    bool permissions_bind_root = false; // root's override of file modes dropped, as for any user
    bool dev_null_unopenable = false;   // /dev/null refuses every open (a mount namespace)
    std::vector<std::string> wrapper = {}; // a command the tool runs under (its full path first)
    std::vector<std::string> environment = {};   // NAME=VALUE added for this run
    std::optional<injected_error> injected = {}; // needs strace (find_program)
    std::string program = {}; // run in place of the tool under test (its full path)
    // The Windows tool only: started by a Windows parent (windows_launch),
    // as it is for every row with a closed stream, so that its arguments may
    // hold \uXXXX for one raw UTF-16 unit; and the standard descriptors that
    // parent hands over as INVALID_HANDLE_VALUE (closed ones it hands over
    // as no handle at all).
    bool windows_parent = false;
    std::vector<int> invalid = {};
};

// The status the child reports when it cannot set up what the row asks
// for (a mount namespace, root without its override of file modes) for
// want of privilege; the tool itself never ends with it.
inline constexpr int SETUP_REFUSED = 126;

// Why no mount namespace could be made here: the kernel setting that
// refuses a user namespace to a user who is not root, where one does.
std::string no_mount_namespace_reason();

// What a path in the sandbox is: a regular file and its bytes, a directory,
// or a symbolic link and its target.
struct node {
    enum kind_t { file, directory, link, fifo } kind = file;
    std::string data;      // file contents (small files only), or link target
    std::int64_t size = 0; // file size
    bool operator==(const node &) const = default;
};

// A fresh temporary directory, removed with everything in it at the end.
class sandbox {
  public:
    explicit sandbox(const std::filesystem::path &parent = std::filesystem::temp_directory_path());
    ~sandbox();
    sandbox(const sandbox &) = delete;
    sandbox &operator=(const sandbox &) = delete;

    const std::filesystem::path &path() const { return dir_; }

    void add_file(const std::string &name, const std::string &contents) const;
    // A file of that size with nothing written: a hole throughout.
    void add_sparse_file(const std::string &name, std::int64_t bytes) const;
    void add_directory(const std::string &name, unsigned mode = 0) const; // 0: the umask's
    void add_fifo(const std::string &name) const;
    void add_link(const std::string &name, const std::string &target) const;

    // Every path below the sandbox, relative to it, as lstat sees it.
    // Regular files larger than the cap are recorded by size only.
    std::map<std::string, node> snapshot() const;

    // Runs blankvol with these arguments (argv[0] is the binary's path)
    // inside the sandbox.
    run_result run(const std::vector<std::string> &args, const run_options &options = {}) const;

  private:
    std::filesystem::path dir_;
};

// How many runs every sandbox has made so far in this process.
int runs_made();

// The path the binary is run by, which the option parser puts before its
// own diagnostics.
const std::string &tool_path();

// The full path of a program on PATH, or empty when there is none.
std::string find_program(const std::string &name);

// True when the tool runs through an emulator (qemu-user), whose figures
// (peak memory) are its own.
bool runs_under_emulator();

// True when the tool under test is a Windows program (run under wine).
bool tool_for_windows();

// The Windows path wine gives a path of this machine (its Z: drive).
std::string windows_path(const std::string &path);

// True under BLANKVOL_REQUIRE_TOOLS=1, where a missing declared tool fails.
bool tools_required();

// True when path is the character device a row writes to (/dev/null or
// /dev/full): nothing that stands in for one may be written.
bool is_expected_device(const std::string &path);

// Empty when the file is exactly `bytes` zero bytes, every one of them in
// allocated blocks, else what is wrong.
std::string check_zero_file(const std::filesystem::path &file, std::int64_t bytes);

// Empty where the file system under dir shows the zeros written to a file
// as allocated blocks, as check_zero_file needs; else why it does not.
std::string allocation_not_shown(const std::filesystem::path &dir);

// Expected standard error for one image made in full.
std::string made(const std::string &size_text, const std::string &path, int dots);

// The start line and dots of an image whose writing then failed.
std::string started(const std::string &size_text, const std::string &path, int dots);

inline const std::string HELP_TEXT =
    "Usage: blankvol [Options] <DiskImageName> ...\n"
    "Create QEMU Disk Images.\n\n"
    "\t-f, --force\tforce creation of disk images even if they already exist.\n"
    "\t    --help\tdisplay this help and exit\n"
    "\t-s, --size\tset disk image size in megabytes\n"
    "\t    --version\tdisplay version information and exit\n";
// The project's version, as CMake gives it.
inline const std::string VERSION_LINE = "blankvol version " BLANKVOL_VERSION "\n";
inline const std::string HELP_HINT = "Try 'blankvol --help' for more information.\n";
inline const std::string TOO_FEW =
    "blankvol: Too few arguments\nTry `blankvol --help' for more information.\n";
inline const std::string TOO_LARGE =
    "blankvol: Images larger than 2000 MB are not currently supported.\n";
inline const std::string EXISTS = "blankvol: The disk image already exists!\n";
inline const std::string WRITE_ERROR = "blankvol: An error occured writing diskimage\n";

} // namespace blankvol_test
