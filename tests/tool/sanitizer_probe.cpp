// SPDX-License-Identifier: MIT
// A program that does what the sanitizer build must stop: `ub` overflows a
// signed int, `leak` loses the memory it allocated. Built only with the
// sanitizers, to show that they act.
#include <climits>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "ub") == 0) {
        volatile int largest = INT_MAX;
        const int past = largest + argc;
        std::printf("%d\n", past);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "leak") == 0) {
        int *volatile lost = new int[64];
        lost[0] = argc;
        lost = nullptr;
        return 0;
    }
    return 2;
}
