// SPDX-License-Identifier: MIT
// What the driver and the image writer share: the writer's entry point,
// the size text the driver fills and the writer prints, and the constants.
#pragma once

#include <cstdint>

inline constexpr const char *PROGRAM_NAME = "blankvol";
inline constexpr int MAX_SIZE_MB = 2000;   // largest accepted size; 2000 << 20 fits in int32_t
inline constexpr int SECTOR_BYTES = 512;   // one record of an image
inline constexpr int DOT_INTERVAL = 15000; // sectors per progress dot
inline constexpr int SIZE_TEXT_CHARS = 13; // how much of the size argument is shown

// The last accepted size argument as typed, cut to SIZE_TEXT_CHARS; the last
// place is never written, so the text is always terminated.
extern char size_text[SIZE_TEXT_CHARS + 1];

// Writes path as size_bytes zero bytes, in 512-byte sector records, with its
// progress line. Without force the file must not exist yet: returns false,
// having touched nothing, when it does. Ends the process with status 1 when
// the file cannot be opened or written.
bool create_image(const char *path, std::int32_t size_bytes, bool force);
