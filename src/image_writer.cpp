// SPDX-License-Identifier: MIT
#include "image_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char size_text[SIZE_TEXT_CHARS + 1];

// The stream's own 4 KiB buffer costs a write(2) per 4 KiB; 1 MiB measured
// fastest of 4 KiB to 4 MiB on tmpfs. It is static, so memory use does not
// grow with the image.
constexpr std::size_t STREAM_BUFFER_BYTES = 1 << 20;

static char zero_sector[SECTOR_BYTES];
static char stream_buffer[STREAM_BUFFER_BYTES];

// The image stream and standard error are used by this thread only, so
// where the C library has the unlocked calls their locking is skipped
// (about a fifth of the CPU time per sector). The build system says where;
// a plain compiler call gets the standard calls.
#ifndef BLANKVOL_UNLOCKED_STDIO
#define BLANKVOL_UNLOCKED_STDIO 0
#endif

static void write_sector(FILE *image)
{
#if BLANKVOL_UNLOCKED_STDIO
    fwrite_unlocked(zero_sector, SECTOR_BYTES, 1, image);
#else
    fwrite(zero_sector, SECTOR_BYTES, 1, image);
#endif
}

static bool write_failed(FILE *image)
{
#if BLANKVOL_UNLOCKED_STDIO
    return ferror_unlocked(image) != 0;
#else
    return ferror(image) != 0;
#endif
}

static void print_dot()
{
#if BLANKVOL_UNLOCKED_STDIO
    fputc_unlocked('.', stderr);
#else
    putc('.', stderr);
#endif
}

[[noreturn]] static void fail_write()
{
    fputs("blankvol: An error occured writing diskimage\n", stderr);
    exit(1);
}

bool create_image(const char *path, std::int32_t size_bytes, bool force)
{
    const std::int32_t sectors = size_bytes / 1024 * 2;
    memset(zero_sector, 0, sizeof zero_sector);

    // Without force, "x" makes the open itself the final existence test, so
    // a file that appears after the driver looked, or a dangling symbolic
    // link, is never truncated or written through.
    FILE *image = fopen(path, force ? "w" : "wx");
    if (image == nullptr) {
        if (!force && errno == EEXIST)
            return false;
        perror(PROGRAM_NAME);
        exit(1);
    }

    setvbuf(image, stream_buffer, _IOFBF, sizeof stream_buffer);

    fputs("blankvol: Initializing (\"zeroing\") ", stderr);
    fputs(size_text, stderr);
    fputs("MB image ", stderr);
    fputs(path, stderr);

    // A countdown instead of a division per sector.
    std::int32_t until_dot = 0;
    for (std::int32_t i = 0; i < sectors; i++) {
        write_sector(image);
        if (write_failed(image)) {
            fclose(image);
            fail_write();
        }
        if (until_dot-- == 0) {
            print_dot();
            until_dot = DOT_INTERVAL - 1;
        }
    }

    // Buffered data reaches the file only now; a failure here is a failure
    // of the image, not a success.
    if (fclose(image) != 0)
        fail_write();
    fputs("\nblankvol: Done.\n", stderr);
    return true;
}
