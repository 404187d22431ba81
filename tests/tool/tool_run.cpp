// SPDX-License-Identifier: MIT
#include "tool_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char **environ;

namespace blankvol_test {

namespace fs = std::filesystem;

namespace {

// Past a MiB, so that a row can name the bytes of a 1 MiB image with
// messages in it, and of one a message longer.
constexpr std::int64_t SNAPSHOT_CONTENT_CAP = 2 << 20;

std::string read_fd(int fd)
{
    std::string text;
    lseek(fd, 0, SEEK_SET);
    std::array<char, 4096> chunk{};
    ssize_t got;
    while ((got = read(fd, chunk.data(), chunk.size())) > 0)
        text.append(chunk.data(), static_cast<std::size_t>(got));
    return text;
}

std::string read_file(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int capture_file()
{
    std::string name = (fs::temp_directory_path() / "blankvol-capture-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw std::runtime_error("mkstemp failed for " + name);
    unlink(name.c_str());
    return fd;
}

// The command a cross build runs target programs through, "|" between its
// words (qemu-user, which keeps argv[0] with -0); empty for a native build.
std::vector<std::string> emulator()
{
    std::vector<std::string> words;
    const std::string list = BLANKVOL_EMULATOR;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('|', at), list.size());
        words.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

#ifdef __linux__
// Writes "ID ID 1" to FILE, an ID map that maps ID to itself and nothing
// else. Async-signal-safe, as snprintf is not.
bool write_id_map(const char *file, unsigned id)
{
    char digits[12];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + id % 10);
        id /= 10;
    } while (id != 0);
    char line[32];
    std::size_t length = 0;
    for (int twice = 0; twice < 2; ++twice) {
        for (std::size_t i = count; i > 0; --i)
            line[length++] = digits[i - 1];
        line[length++] = ' ';
    }
    line[length++] = '1';
    const int fd = open(file, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = write(fd, line, length) == static_cast<ssize_t>(length);
    return close(fd) == 0 && written;
}

// A mount namespace of the child's own: root may make one as it is; any
// other user, inside a user namespace of its own that maps only itself.
bool own_mount_namespace()
{
    if (unshare(CLONE_NEWNS) == 0)
        return true;
    const unsigned uid = getuid();
    const unsigned gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    const int fd = open("/proc/self/setgroups", O_WRONLY);
    if (fd < 0 || write(fd, "deny", 4) != 4 || close(fd) != 0)
        return false;
    return write_id_map("/proc/self/uid_map", uid) && write_id_map("/proc/self/gid_map", gid);
}

// /dev/null bound onto itself without device access, in a mount namespace
// of the child's own: every open of it is refused. Async-signal-safe.
bool hide_dev_null()
{
    return own_mount_namespace() &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("/dev/null", "/dev/null", nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, "/dev/null", nullptr, MS_REMOUNT | MS_BIND | MS_NODEV, nullptr) == 0;
}

// Each device bound onto itself in a mount namespace of the child's own:
// a mount point cannot be removed or renamed (EBUSY), so a tool run as
// root that deletes or replaces a path it was given, which is the fault
// such a run is there to catch, cannot take /dev/full or /dev/null from
// the machine. Where root may make no mount namespace, the run goes on
// unpinned, as any other program's would. Async-signal-safe.
void pin_devices(const std::vector<const char *> &devices)
{
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    for (const char *device : devices)
        mount(device, device, nullptr, MS_BIND, nullptr);
}

// Root's override of file modes and of directory search, taken out of
// what any program it execs may hold, so that a directory's mode binds it
// as it binds any other user. Async-signal-safe.
bool drop_permission_override()
{
    return geteuid() != 0 || (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                              prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0);
}
#else
bool hide_dev_null()
{
    return false;
}

void pin_devices(const std::vector<const char *> & /*devices*/) {}

bool drop_permission_override()
{
    return geteuid() != 0;
}
#endif

} // namespace

// Kept whole in the binary, so that a suite meant to judge an installed
// tool can be shown to run that one.
[[gnu::used]] const char TOOL_UNDER_TEST[] = "blankvol under test: " BLANKVOL_PATH;

const std::string &tool_path()
{
    static const std::string path = BLANKVOL_PATH;
    return path;
}

std::string find_program(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(at, end - at)) / name;
        if (end > at && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        at = end + 1;
    }
    return "";
}

bool runs_under_emulator()
{
    return !emulator().empty();
}

std::string no_mount_namespace_reason()
{
    const std::string what = "no mount namespace to hide /dev/null in";
    if (geteuid() == 0)
        return what + " (root may not make one here)";
    // The kernel gives no user namespace to a process of several threads,
    // and qemu-user runs threads of its own beside the program.
    if (runs_under_emulator())
        return what + ": not root, and under an emulator, whose own threads the kernel refuses a user namespace";
    // Debian's switch, then the kernel's own limit.
    if (read_file("/proc/sys/kernel/unprivileged_userns_clone") == "0\n")
        return what + ": not root, and kernel.unprivileged_userns_clone is 0";
    if (read_file("/proc/sys/user/max_user_namespaces") == "0\n")
        return what + ": not root, and user.max_user_namespaces is 0";
    return what + ": not root, and this kernel made no user namespace";
}

bool tool_for_windows()
{
#ifdef BLANKVOL_TOOL_FOR_WINDOWS
    return true;
#else
    return false;
#endif
}

std::string windows_path(const std::string &path)
{
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

bool tools_required()
{
    const char *required = std::getenv("BLANKVOL_REQUIRE_TOOLS");
    return required != nullptr && std::string(required) == "1";
}

bool is_expected_device(const std::string &path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return false;
#ifdef __linux__
    // The kernel's memory devices: 1:3 is null, 1:7 is full.
    const unsigned minor_wanted = path == "/dev/null" ? 3 : path == "/dev/full" ? 7 : 0;
    return major(status.st_rdev) == 1 && minor(status.st_rdev) == minor_wanted;
#else
    return path == "/dev/null" || path == "/dev/full";
#endif
}

sandbox::sandbox(const fs::path &parent)
{
    std::string pattern = (parent / "blankvol-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed in " + parent.string());
    dir_ = pattern;
}

sandbox::~sandbox()
{
    // A directory a row made read-only must not keep what a faulty run
    // made in it.
    std::error_code ignored;
    for (auto entry = fs::recursive_directory_iterator(dir_, ignored);
         entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
}

void sandbox::add_file(const std::string &name, const std::string &contents) const
{
    std::ofstream(dir_ / name, std::ios::binary) << contents;
}

void sandbox::add_sparse_file(const std::string &name, std::int64_t bytes) const
{
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary).close();
    if (truncate(file.c_str(), static_cast<off_t>(bytes)) != 0)
        throw std::runtime_error("cannot make " + file.string() + " " + std::to_string(bytes) +
                                 " bytes long");
}

void sandbox::add_directory(const std::string &name, unsigned mode) const
{
    fs::create_directories(dir_ / name);
    if (mode != 0 && chmod((dir_ / name).c_str(), mode) != 0)
        throw std::runtime_error("cannot set the mode of " + (dir_ / name).string());
}

void sandbox::add_fifo(const std::string &name) const
{
    if (mkfifo((dir_ / name).c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed for " + (dir_ / name).string());
}

void sandbox::add_link(const std::string &name, const std::string &target) const
{
    fs::create_symlink(target, dir_ / name);
}

std::map<std::string, node> sandbox::snapshot() const
{
    std::map<std::string, node> nodes;
    for (const auto &entry : fs::recursive_directory_iterator(dir_)) {
        const std::string name = entry.path().lexically_relative(dir_).string();
        node n;
        if (entry.is_symlink()) {
            n.kind = node::link;
            n.data = fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            n.kind = node::directory;
        } else if (entry.is_fifo()) {
            n.kind = node::fifo;
        } else {
            n.size = static_cast<std::int64_t>(entry.file_size());
            if (n.size <= SNAPSHOT_CONTENT_CAP)
                n.data = read_file(entry.path());
        }
        nodes[name] = n;
    }
    return nodes;
}

namespace {
int run_count = 0;
} // namespace

int runs_made()
{
    return run_count;
}

run_result sandbox::run(const std::vector<std::string> &args, const run_options &options) const
{
    ++run_count;
    // The caller's environment, less POSIXLY_CORRECT and what the run sets.
    std::vector<std::string> set = options.environment;
    if (options.posixly_correct)
        set.emplace_back("POSIXLY_CORRECT=1");
    if (options.injected)
        set.emplace_back("ASAN_OPTIONS=detect_leaks=0"); // LeakSanitizer cannot run under a tracer
    const auto replaced = [&set](const char *entry) {
        const std::string name = std::string(entry).substr(0, strcspn(entry, "=") + 1);
        if (name == "POSIXLY_CORRECT=")
            return true;
        for (const auto &s : set) {
            if (s.compare(0, name.size(), name) == 0)
                return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; e++) {
        if (!replaced(*e))
            env.emplace_back(*e);
    }
    env.insert(env.end(), set.begin(), set.end());

    // The tool keeps its path as argv[0] under a wrapper or an emulator.
    std::vector<std::string> words = options.wrapper;
    if (options.injected) {
        // strace names a descriptor by the absolute path it was opened as;
        // what it traces goes to /dev/null, which run_case checks first.
        const injected_error &e = *options.injected;
        words.insert(words.end(),
                     {find_program("strace"), "-qq", "-o", "/dev/null", "-P",
                      (fs::canonical(dir_) / e.file).string(), "-e", "trace=" + e.calls, "-e",
                      "inject=" + e.calls + ":error=EIO:when=" + std::to_string(e.nth)});
    }
    const std::vector<std::string> target_runner = emulator();
    words.insert(words.end(), target_runner.begin(), target_runner.end());
    const std::string &target = options.program.empty() ? tool_path() : options.program;
    // A Windows parent closes no descriptor of wine's: it starts the tool
    // with no handle where a row closes a stream.
    const bool launched =
        tool_for_windows() &&
        (options.windows_parent || !options.closed.empty() || !options.invalid.empty());
    if (launched) {
        words.emplace_back(BLANKVOL_LAUNCHER);
        for (int fd = 0; fd <= 2; fd++) {
            const auto in = [fd](const std::vector<int> &fds) {
                return std::find(fds.begin(), fds.end(), fd) != fds.end();
            };
            words.emplace_back(in(options.closed)    ? "null"
                               : in(options.invalid) ? "invalid"
                                                     : "inherit");
        }
        words.push_back(windows_path(target));
    } else {
        if (!target_runner.empty())
            words.insert(words.end(), {"-0", target});
        words.push_back(target);
    }
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string program = words[0];
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Only root could remove a device, and wine's server must not start in
    // a namespace of one run.
    std::vector<const char *> devices;
    if (geteuid() == 0 && !tool_for_windows()) {
        for (const char *device : {"/dev/null", "/dev/full"}) {
            if (std::find(args.begin(), args.end(), device) != args.end())
                devices.push_back(device);
        }
    }

    const int out_fd = capture_file();
    // Standard error sent into a file of the sandbox is opened as the shell
    // opens it, before the tool starts.
    const int err_fd =
        options.error_into.empty()
            ? capture_file()
            : open((dir_ / options.error_into).c_str(),
                   O_WRONLY | O_CREAT | (options.error_appends ? O_APPEND : O_TRUNC), 0644);
    if (err_fd < 0)
        throw std::runtime_error("cannot open " + (dir_ / options.error_into).string());
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        const int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 ||
            chdir(dir_.c_str()) != 0)
            _exit(127);
        if (options.file_size_limit != RLIM_INFINITY) {
            // Ignored, SIGXFSZ lets the write fail with EFBIG instead of
            // killing the process; the disposition survives exec.
            signal(SIGXFSZ, options.file_size_signal ? SIG_DFL : SIG_IGN);
            const rlimit limit{options.file_size_limit, options.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(127);
        }
        if (!devices.empty())
            pin_devices(devices);
        if ((options.dev_null_unopenable && !hide_dev_null()) ||
            (options.permissions_bind_root && !drop_permission_override()))
            _exit(SETUP_REFUSED);
        if (!launched) {
            for (const int fd : options.closed)
                close(fd);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }

    int wait_status = 0;
    struct rusage usage {};
    while (wait4(pid, &wait_status, 0, &usage) < 0 && errno == EINTR) {
    }
    run_result result;
    result.max_rss_kib = usage.ru_maxrss;
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status))
        result.term_signal = WTERMSIG(wait_status);
    result.out = read_fd(out_fd);
    if (options.error_into.empty())
        result.err = read_fd(err_fd);
    close(out_fd);
    close(err_fd);
    return result;
}

std::string check_zero_file(const fs::path &file, std::int64_t bytes)
{
    struct stat status;
    if (lstat(file.c_str(), &status) != 0)
        return file.string() + " is missing";
    if (!S_ISREG(status.st_mode))
        return file.string() + " is not a regular file";
    if (status.st_size != bytes)
        return file.string() + " has " + std::to_string(status.st_size) + " bytes, not " +
               std::to_string(bytes);
    // QEMU opens a disk for writing; a read-only image (a Windows build that
    // sets the read-only attribute shows as one here) is no use to it.
    if ((status.st_mode & S_IWUSR) == 0)
        return file.string() + " is not writable by its owner";
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return file.string() + " cannot be read";
    // The tool's promise: every byte written out, none left to a hole.
    // While the kernel writes the data back, a file system may count some
    // blocks as neither reserved nor allocated: a count that falls short
    // is read again once the data is on disk.
    struct stat written = status;
    if (static_cast<std::int64_t>(written.st_blocks) * 512 < bytes &&
        (fsync(fd) != 0 || fstat(fd, &written) != 0)) {
        close(fd);
        return file.string() + " cannot be synced to find its blocks";
    }
    if (static_cast<std::int64_t>(written.st_blocks) * 512 < bytes) {
        close(fd);
        return file.string() + " is not allocated: its blocks hold " +
               std::to_string(static_cast<std::int64_t>(written.st_blocks) * 512) + " of its " +
               std::to_string(bytes) + " bytes";
    }
    static std::array<char, 1 << 20> chunk;
    std::int64_t offset = 0;
    ssize_t got;
    std::string fault;
    while (fault.empty() && (got = read(fd, chunk.data(), chunk.size())) > 0) {
        for (ssize_t i = 0; i < got; i++) {
            if (chunk[static_cast<std::size_t>(i)] != 0) {
                fault = file.string() + " has a non-zero byte at " + std::to_string(offset + i);
                break;
            }
        }
        offset += got;
    }
    close(fd);
    return fault;
}

std::string allocation_not_shown(const fs::path &dir)
{
    static std::map<std::string, std::string> known;
    const auto found = known.find(dir.string());
    if (found != known.end())
        return found->second;
    std::string name = (dir / "blankvol-allocation-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw std::runtime_error("mkstemp failed for " + name);
    unlink(name.c_str());
    static const std::array<char, 1 << 16> zeros{};
    std::int64_t written = 0;
    while (written < MIB &&
           write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size()))
        written += static_cast<std::int64_t>(zeros.size());
    struct stat status;
    const bool shown = written == MIB && fsync(fd) == 0 && fstat(fd, &status) == 0 &&
                       static_cast<std::int64_t>(status.st_blocks) * 512 >= MIB;
    close(fd);
    std::string why;
    if (!shown)
        why = "the file system under " + dir.string() +
              " does not show written zeros as allocated (it compresses them, or keeps them as "
              "holes), so no row can check that an image is allocated";
    known[dir.string()] = why;
    return why;
}

std::string started(const std::string &size_text, const std::string &path, int dots)
{
    return "blankvol: Initializing (\"zeroing\") " + size_text + "MB image " + path +
           std::string(static_cast<std::size_t>(dots), '.');
}

std::string made(const std::string &size_text, const std::string &path, int dots)
{
    return started(size_text, path, dots) + "\nblankvol: Done.\n";
}

} // namespace blankvol_test
