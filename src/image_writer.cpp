// SPDX-License-Identifier: MIT
#include "image_writer.hpp"
#include "platform.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

char size_text[SIZE_TEXT_CHARS + 1];

// One run of sector records per fwrite: a MiB, so a kernel write per MiB.
constexpr std::int32_t RUN_SECTORS = 2048;

// Never written, so it stays in .bss and its pages stay the kernel's shared
// zero page: the image's data costs neither memory nor a copy in user space.
static char zero_chunk[RUN_SECTORS * SECTOR_BYTES];

[[noreturn]] static void fail_write()
{
    fputs("blankvol: An error occured writing diskimage\n", stderr);
    exit(1);
}

bool create_image(const char *path, std::int32_t size_bytes, bool force)
{
    const std::int32_t sectors = size_bytes / 1024 * 2;

    // Without force the open itself is the final existence test, so a file
    // that appears after the driver looked, or a dangling symbolic link, is
    // never truncated or written through.
    FILE *image = open_new_image(path, force);
    if (image == nullptr) {
        if (!force && errno == EEXIST)
            return false;
        perror(PROGRAM_NAME);
        exit(1);
    }

    // Unbuffered, the library hands each run straight to the kernel.
    setvbuf(image, nullptr, _IONBF, 0);

    fputs("blankvol: Initializing (\"zeroing\") ", stderr);
    fputs(size_text, stderr);
    fputs("MB image ", stderr);
    fputs(path, stderr);

    // A run's dots go out before the run is written, so the error message
    // of a failed run follows that run's dots and no later one.
    std::int32_t next_dot = 0;
    for (std::int32_t first = 0; first < sectors; first += RUN_SECTORS) {
        const std::int32_t count = sectors - first < RUN_SECTORS ? sectors - first : RUN_SECTORS;
        for (; next_dot < first + count; next_dot += DOT_INTERVAL)
            putc('.', stderr);
        fwrite(zero_chunk, SECTOR_BYTES, static_cast<std::size_t>(count), image);
        if (ferror(image) != 0) {
            fclose(image);
            fail_write();
        }
    }

    if (fclose(image) != 0)
        fail_write();
    fputs("\nblankvol: Done.\n", stderr);
    return true;
}
