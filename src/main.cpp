// SPDX-License-Identifier: MIT
// blankvol: makes blank, fully written disk images for QEMU.

#include "image_writer.hpp"
#include "platform.hpp"

#include <getopt.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static long parse_megabytes(const char *text);
static void print_usage();

static int force;               // 1: make every operand, existing or not
static std::int32_t size_bytes; // requested image size in bytes

static const struct option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {"force", no_argument, &force, 1},
    {"size", required_argument, nullptr, 's'},
    {nullptr, 0, nullptr, 0},
};

int main(int argc, char *argv[])
{
    if (!start_process(&argc, &argv)) {
        perror(NULL_DEVICE_ERROR);
        return 1;
    }
    setvbuf(stderr, nullptr, _IONBF, 0);

    // A leading "+" stops at the first operand on every C library; musl ignores POSIXLY_CORRECT.
    const char *short_options = getenv("POSIXLY_CORRECT") != nullptr ? "+fs:z" : "fs:z";

    // Options are acted on in the order given: the first one that ends the
    // run decides its outcome.
    int option;
    int option_index;
    while ((option = getopt_long(argc, argv, short_options, LONG_OPTIONS, &option_index)) != -1) {
        switch (option) {
        case 0:
            break;
        case 'f':
            force = 1;
            break;
        case 'h':
            print_usage();
            return 0;
        case 'v':
            fputs("blankvol version 1.0\n", stderr);
            return 0;
        case 's': {
            const long megabytes = parse_megabytes(optarg);
            if (megabytes > MAX_SIZE_MB) {
                fputs("blankvol: Images larger than 2000 MB are not currently supported.\n",
                      stderr);
                // 255, not -1: the same status on every system, and one
                // that a Windows batch file's "if errorlevel 1" sees.
                return 255;
            }
            strncpy(size_text, optarg, SIZE_TEXT_CHARS);
            // Any negative size makes an empty image, so scale it as zero.
            size_bytes = megabytes < 0 ? 0 : static_cast<std::int32_t>(megabytes) << 20;
            break;
        }
        default:
            fputs("Try 'blankvol --help' for more information.\n", stderr);
            return 1;
        }
    }

    if (argc - optind <= 0) {
        fputs("blankvol: Too few arguments\nTry `blankvol --help' for more information.\n", stderr);
        return 1;
    }

    for (int i = optind; i < argc; i++) {
        const char *path = argv[i];
        // Without force the writer's exclusive open is the last word, so a
        // path that appears after the stat is skipped all the same.
        const bool made =
            (force != 0 || !path_exists(path)) && create_image(path, size_bytes, force != 0);
        if (!made)
            fputs("blankvol: The disk image already exists!\n", stderr);
    }
    return 0;
}

// atoi's syntax (leading white space, an optional sign, decimal digits up to
// the first other character, no digits giving 0), but a value past the limit
// saturates instead of wrapping, so no text can wrap into an accepted size.
static long parse_megabytes(const char *text)
{
    constexpr long SATURATED = MAX_SIZE_MB + 1L;

    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        text++;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;

    long value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        if (value < SATURATED)
            value = value * 10 + (*text - '0');
    }
    if (value > SATURATED)
        value = SATURATED;
    return negative ? -value : value;
}

static void print_usage()
{
    fputs("Usage: blankvol [Options] <DiskImageName> ...\n", stderr);
    fputs("Create QEMU Disk Images.\n\n", stderr);
    fputs("\t-f, --force\tforce creation of disk images even if they already exist.\n", stderr);
    fputs("\t    --help\tdisplay this help and exit\n", stderr);
    fputs("\t-s, --size\tset disk image size in megabytes\n", stderr);
    fputs("\t    --version\tdisplay version information and exit\n", stderr);
}
