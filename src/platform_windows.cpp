// SPDX-License-Identifier: MIT
// The platform layer on Windows, built with mingw-w64. Windows hands main
// its arguments in the ANSI code page, names files in UTF-16, ignores the
// "x" of fopen's "wx", and writes a carriage return before every line feed
// of a text stream. Each is mended here, so that the driver and the writer
// see what they see everywhere else: UTF-8 arguments, an exclusive create,
// and the bytes they write.

#include "platform.hpp"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cwchar>

// The C runtime's own entry to the UTF-16 command line, which wmain gets.
// Its last argument, a _startupinfo, holds one int: the new-handler mode.
extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env, int expand_wildcards,
                              int *new_mode);

// A command line holds at most 32767 UTF-16 units; as UTF-8 each takes at
// most three bytes (a surrogate pair, two units, four), each argument one
// terminator, and there are at most as many arguments as units.
constexpr int COMMAND_LINE_UNITS = 32768;
static char utf8_arguments[3 * COMMAND_LINE_UNITS];
static char *utf8_argv[COMMAND_LINE_UNITS + 1];
// One path at a time, in UTF-16.
static wchar_t wide_path[COMMAND_LINE_UNITS];

// Writes one argument as UTF-8 at out and returns the byte after its
// terminator. A lone surrogate, which another program can pass though no
// one can type it, becomes its own three bytes (as in WTF-8) rather than
// U+FFFD: that is no UTF-8, so to_wide refuses the path ("Invalid
// argument"), and no other file's name is ever made from it.
static char *argument_as_utf8(const wchar_t *in, char *out)
{
    for (; *in != 0; in++) {
        unsigned long code = *in;
        if (code >= 0xD800 && code <= 0xDBFF && in[1] >= 0xDC00 && in[1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (in[1] - 0xDC00);
            in++;
        }
        if (code < 0x80) {
            *out++ = static_cast<char>(code);
        } else if (code < 0x800) {
            *out++ = static_cast<char>(0xC0 | code >> 6);
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *out++ = static_cast<char>(0xE0 | code >> 12);
            *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | code >> 18);
            *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
            *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    *out++ = 0;
    return out;
}

static bool command_line_as_utf8(int *argc, char ***argv)
{
    int count = 0;
    wchar_t **wide_argv = nullptr;
    wchar_t **wide_env = nullptr;
    int new_mode = 0;
    if (__wgetmainargs(&count, &wide_argv, &wide_env, 0, &new_mode) != 0 || count < 0 ||
        count > COMMAND_LINE_UNITS)
        return false;
    char *next = utf8_arguments;
    for (int i = 0; i < count; i++) {
        if (3 * wcslen(wide_argv[i]) + 1 > sizeof utf8_arguments - (next - utf8_arguments))
            return false;
        utf8_argv[i] = next;
        next = argument_as_utf8(wide_argv[i], next);
    }
    utf8_argv[count] = nullptr;
    *argc = count;
    *argv = utf8_argv;
    return true;
}

// nullptr, with errno EINVAL, for text that is no UTF-8 or too long a path.
static const wchar_t *to_wide(const char *path)
{
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide_path,
                            COMMAND_LINE_UNITS) == 0) {
        errno = EINVAL;
        return nullptr;
    }
    return wide_path;
}

// A standard descriptor the caller left closed gets NUL, so that no image
// can take its place, as /dev/null does on POSIX.
bool start_process(int *argc, char ***argv)
{
    for (int fd = 0; fd <= 2; fd++) {
        if (_get_osfhandle(fd) >= 0)
            continue;
        const int null_fd = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (null_fd < 0)
            return false;
        if (null_fd != fd && (_dup2(null_fd, fd) != 0 || _close(null_fd) != 0))
            return false;
    }
    _setmode(_fileno(stderr), _O_BINARY);
    if (!command_line_as_utf8(argc, argv)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

const char NULL_DEVICE_ERROR[] = "blankvol: NUL";

// Any file, directory or device; unlike the C runtime's stat, a directory
// named with a trailing slash too.
bool path_exists(const char *path)
{
    const wchar_t *wide = to_wide(path);
    return wide != nullptr && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
}

// _O_EXCL is the exclusive create Windows honours; _O_BINARY keeps every
// byte as written.
FILE *open_new_image(const char *path, bool replace)
{
    const wchar_t *wide = to_wide(path);
    if (wide == nullptr)
        return nullptr;
    const int fd = _wopen(wide, _O_WRONLY | _O_CREAT | _O_BINARY | (replace ? _O_TRUNC : _O_EXCL),
                          _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    FILE *image = _fdopen(fd, "wb");
    if (image == nullptr)
        _close(fd);
    return image;
}
