#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads what a macOS loader checks in a 64-bit Mach-O program, with no
Apple tool.

Usage: macho.py minos PROGRAM      prints the lowest macOS it loads on
       macho.py signature PROGRAM  checks its code signature's page hashes

The page hashes are recomputed from the file, as the kernel does when it
maps each page: Apple silicon kills a program whose pages do not match.
"""

import hashlib
import struct
import sys

LC_CODE_SIGNATURE = 0x1D
LC_BUILD_VERSION = 0x32
CODE_DIRECTORY = 0xFADE0C02
SUPER_BLOB = 0xFADE0CC0
HASHES = {1: hashlib.sha1, 2: hashlib.sha256}


def commands(data):
    if data[:4] != struct.pack("<I", 0xFEEDFACF):
        sys.exit("not a 64-bit little-endian Mach-O file")
    count = struct.unpack_from("<I", data, 16)[0]
    offset = 32
    for _ in range(count):
        command, size = struct.unpack_from("<II", data, offset)
        yield command, offset
        offset += size


def minos(data):
    for command, offset in commands(data):
        if command == LC_BUILD_VERSION:
            version = struct.unpack_from("<I", data, offset + 12)[0]
            return f"{version >> 16}.{version >> 8 & 0xFF}" + (f".{version & 0xFF}" if version & 0xFF else "")
    sys.exit("no LC_BUILD_VERSION")


def signature_problems(data):
    found = [struct.unpack_from("<II", data, offset + 8)
             for command, offset in commands(data) if command == LC_CODE_SIGNATURE]
    if not found:
        return ["no code signature"]
    start, size = found[0]
    blob = data[start:start + size]
    magic, _, count = struct.unpack_from(">III", blob, 0)
    if magic != SUPER_BLOB:
        return [f"the signature is no super blob (magic {magic:#x})"]
    problems, directories = [], 0
    for index in range(count):
        at = struct.unpack_from(">I", blob, 12 + 8 * index + 4)[0]
        if struct.unpack_from(">I", blob, at)[0] != CODE_DIRECTORY:
            continue
        directories += 1
        (hash_offset, _, _, pages, limit, hash_size, hash_type, _,
         page_shift) = struct.unpack_from(">IIIIIBBBB", blob, at + 16)
        if limit != start:
            problems.append(f"the signature covers {limit} bytes, not the {start} before it")
        if hash_type not in HASHES:
            problems.append(f"unknown hash type {hash_type}")
            continue
        page = 1 << page_shift
        if pages != -(-limit // page):
            problems.append(f"{pages} page hashes for {limit} bytes in pages of {page}")
        for number in range(pages):
            want = blob[at + hash_offset + number * hash_size:][:hash_size]
            got = HASHES[hash_type](data[number * page:min((number + 1) * page, limit)]).digest()
            if got[:hash_size] != want:
                problems.append(f"page {number} of {pages} does not match its hash")
    if not directories:
        problems.append("the signature holds no code directory")
    return problems


def main(argv):
    if len(argv) != 3 or argv[1] not in ("minos", "signature"):
        sys.exit(__doc__)
    with open(argv[2], "rb") as program:
        data = program.read()
    if argv[1] == "minos":
        print(minos(data))
        return
    problems = signature_problems(data)
    for problem in problems:
        print(f"{argv[2]}: {problem}", file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main(sys.argv)
