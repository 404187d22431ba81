// SPDX-License-Identifier: MIT
// The least any program writing zeros through the page cache can do:
// write(2) of one pre-zeroed buffer until the file has the size asked for.
// Usage: zero_floor PATH MEGABYTES

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static char zeros[1 << 20];

int main(int argc, char *argv[])
{
    if (argc != 3) {
        fputs("usage: zero_floor PATH MEGABYTES\n", stderr);
        return 2;
    }
    const int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    for (long left = atol(argv[2]); left > 0; left--) {
        for (size_t done = 0; done < sizeof zeros;) {
            const ssize_t n = write(fd, zeros + done, sizeof zeros - done);
            if (n < 0) {
                perror(argv[1]);
                return 1;
            }
            done += static_cast<size_t>(n);
        }
    }
    if (close(fd) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
