// SPDX-License-Identifier: MIT
// The platform layer on Windows, built with mingw-w64.

#include "platform.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

bool start_process(int * /*argc*/, char *** /*argv*/)
{
    for (int fd = 0; fd <= 2; fd++) {
        if (_get_osfhandle(fd) < 0 && _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY) != fd)
            return false;
    }
    return true;
}

const char NULL_DEVICE_ERROR[] = "blankvol: NUL";

bool path_exists(const char *path)
{
    struct _stat64 status;
    return _stat64(path, &status) == 0;
}

FILE *open_new_image(const char *path, bool replace)
{
    return fopen(path, replace ? "w" : "wx");
}
