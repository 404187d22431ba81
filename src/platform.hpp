// SPDX-License-Identifier: MIT
// What differs from one platform to another, and nothing else: the driver
// and the writer call these, and the build compiles one implementation,
// platform_posix.cpp or platform_windows.cpp.
#pragma once

#include <cstdio>

// Readies the process before anything else: a standard descriptor that is
// closed gets the null device, so no image can take its place; standard
// error writes bytes as they are; and the arguments are the ones the user
// typed, as UTF-8 (on Windows, where main's are in the ANSI code page, they
// are replaced). False, with errno set, when the null device cannot be
// opened.
bool start_process(int *argc, char ***argv);

// What perror is given when start_process fails: the program's name and the
// null device's ("blankvol: /dev/null").
extern const char NULL_DEVICE_ERROR[];

// True when something exists at path: a file, a directory, anything the
// system's stat reaches.
bool path_exists(const char *path);

// Opens path for writing bytes as they are. With replace, an existing file
// is cut to zero length; without it the file must not exist, nor path be a
// symbolic link, dangling or not: the open itself is the final existence
// test, failing with EEXIST. nullptr, with errno set, on failure.
FILE *open_new_image(const char *path, bool replace);
