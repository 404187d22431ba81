// SPDX-License-Identifier: MIT
// The platform layer on POSIX systems: Linux, the BSDs, macOS.

// 64-bit file offsets on 32-bit targets too, however this is compiled:
// without them stat and fopen fail with EOVERFLOW on a file over 2 GiB.
#define _FILE_OFFSET_BITS 64

#include "platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

// A caller may start us with standard input, output or error closed. The
// next open would then hand out that descriptor to an image, and the
// progress line would be written into the image itself. /dev/null takes
// each closed one first, so messages to a closed stream go nowhere, as they
// would have. open gives the lowest free descriptor, which is fd because
// every lower one is open by then.
bool start_process(int * /*argc*/, char *** /*argv*/)
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF &&
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            return false;
    }
    return true;
}

const char NULL_DEVICE_ERROR[] = "blankvol: /dev/null";

bool path_exists(const char *path)
{
    struct stat status;
    return stat(path, &status) == 0;
}

// "x" makes the open fail with EEXIST where anything, a dangling symbolic
// link included, already has the name.
FILE *open_new_image(const char *path, bool replace)
{
    return fopen(path, replace ? "w" : "wx");
}
