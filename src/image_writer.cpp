#include "image_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char size_text[SIZE_TEXT_CHARS + 1];

static char zero_sector[SECTOR_BYTES];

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

    fputs("blankvol: Initializing (\"zeroing\") ", stderr);
    fputs(size_text, stderr);
    fputs("MB image ", stderr);
    fputs(path, stderr);

    for (std::int32_t i = 0; i < sectors; i++) {
        fwrite(zero_sector, SECTOR_BYTES, 1, image);
        if (ferror(image)) {
            fclose(image);
            fail_write();
        }
        if (i % DOT_INTERVAL == 0)
            fputc('.', stderr);
    }

    // Buffered data reaches the file only now; a failure here is a failure
    // of the image, not a success.
    if (fclose(image) != 0)
        fail_write();
    fputs("\nblankvol: Done.\n", stderr);
    return true;
}
