// SPDX-License-Identifier: MIT
// A Windows parent for the tests: starts a program through CreateProcessW,
// as cmd, Explorer or another program does, with the standard handles a
// test asks for and arguments that may hold any UTF-16 unit. Under wine a
// Unix parent can do neither: closing a descriptor breaks wine itself, and
// wine turns every argument into valid UTF-16.
//
// Usage: windows_launch STDIN STDOUT STDERR PROGRAM [ARG...]
// Each handle is "inherit" (the launcher's own), "null" (no handle),
// "invalid" (INVALID_HANDLE_VALUE), "nul" (the NUL device) or "file:NAME"
// (NAME, created or cut to zero length). In PROGRAM and every ARG, \uXXXX
// (four hex digits) stands for that one UTF-16 unit, a lone surrogate too.
// Exits with the program's exit code when it is 0 to 255; any other code
// (such as -1) is printed, and the launcher exits with 125.
//
// windows_launch --probe FILE [ARG...]: what a program it starts is handed,
// so that the launcher itself can be checked: writes to FILE, a line each,
// each standard handle as "null", "invalid" or "handle", then each ARG as
// UTF-8.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int LAUNCH_FAILED = 124;
constexpr int CODE_OUT_OF_RANGE = 125;

std::wstring unescaped(const wchar_t *text)
{
    std::wstring out;
    for (const wchar_t *p = text; *p != 0; p++) {
        if (p[0] == L'\\' && p[1] == L'u' && wcsspn(p + 2, L"0123456789abcdefABCDEF") >= 4) {
            out.push_back(
                static_cast<wchar_t>(std::wcstoul(std::wstring(p + 2, 4).c_str(), nullptr, 16)));
            p += 5;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

// One word of a command line, quoted as the C runtime's parser reads it.
void append_quoted(std::wstring &line, const std::wstring &word)
{
    if (!line.empty())
        line.push_back(L' ');
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += word;
        return;
    }
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    line.append(2 * backslashes, L'\\');
    line.push_back(L'"');
}

bool handle_for(const wchar_t *choice, DWORD which, HANDLE *handle)
{
    const std::wstring s = choice;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (s == L"inherit") {
        return DuplicateHandle(GetCurrentProcess(), GetStdHandle(which), GetCurrentProcess(),
                               handle, 0, TRUE, DUPLICATE_SAME_ACCESS) != 0;
    }
    if (s == L"null") {
        *handle = nullptr;
        return true;
    }
    if (s == L"invalid") {
        *handle = INVALID_HANDLE_VALUE;
        return true;
    }
    const bool input = which == STD_INPUT_HANDLE;
    std::wstring name;
    if (s == L"nul")
        name = L"NUL";
    else if (s.rfind(L"file:", 0) == 0)
        name = s.substr(5);
    else
        return false;
    *handle = CreateFileW(name.c_str(), input ? GENERIC_READ : GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                          input ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return *handle != INVALID_HANDLE_VALUE;
}

const char *handle_kind(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr ? "null" : handle == INVALID_HANDLE_VALUE ? "invalid" : "handle";
}

int probe(const wchar_t *file, int count, wchar_t *args[])
{
    FILE *report = _wfopen(file, L"wb");
    if (report == nullptr)
        return LAUNCH_FAILED;
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        fprintf(report, "%s\n", handle_kind(which));
    for (int i = 0; i < count; i++) {
        static char utf8[4 * 32768];
        if (WideCharToMultiByte(CP_UTF8, 0, args[i], -1, utf8, sizeof utf8, nullptr, nullptr) == 0)
            return LAUNCH_FAILED;
        fprintf(report, "%s\n", utf8);
    }
    return fclose(report) == 0 ? 0 : LAUNCH_FAILED;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc >= 3 && std::wstring(argv[1]) == L"--probe")
        return probe(argv[2], argc - 3, argv + 3);
    if (argc < 5) {
        fputs("usage: windows_launch STDIN STDOUT STDERR PROGRAM [ARG...]\n", stderr);
        return LAUNCH_FAILED;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    if (!handle_for(argv[1], STD_INPUT_HANDLE, &startup.hStdInput) ||
        !handle_for(argv[2], STD_OUTPUT_HANDLE, &startup.hStdOutput) ||
        !handle_for(argv[3], STD_ERROR_HANDLE, &startup.hStdError)) {
        fputs("windows_launch: a standard handle cannot be set up\n", stderr);
        return LAUNCH_FAILED;
    }
    const std::wstring program = unescaped(argv[4]);
    std::wstring line;
    for (int i = 4; i < argc; i++)
        append_quoted(line, unescaped(argv[i]));
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
        fprintf(stderr, "windows_launch: CreateProcessW failed with error %lu\n", GetLastError());
        return LAUNCH_FAILED;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (code > 255) {
        fprintf(stderr, "windows_launch: exit code %ld (0x%08lX), which no Unix parent sees\n",
                static_cast<long>(code), code);
        return CODE_OUT_OF_RANGE;
    }
    return static_cast<int>(code);
}
