#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The benchmark's own checks fail on what they must catch: a build that is
not Release, an image missing, not a regular file or of another size, and a
trace with no write on the image; each passes what it should.

Usage: run_test.py BENCH_RUN
"""

import importlib.machinery
import os
import sys
import tempfile
import types

# Loading BENCH_RUN must not write its bytecode into the source tree.
sys.dont_write_bytecode = True
loader = importlib.machinery.SourceFileLoader("bench_run", sys.argv[1])
bench = types.ModuleType(loader.name)
bench.__file__ = loader.path
loader.exec_module(bench)

failures = 0


def judged(name, message, check, *args):
    """check(*args) raises BenchError with message among its words, or, with
    message None, raises nothing."""
    global failures
    try:
        check(*args)
        got = None
    except bench.BenchError as e:
        got = str(e)
    if (message is None and got is not None) or (message is not None and (got is None or message not in got)):
        print("FAIL: %s: %r, not %r" % (name, got, message), file=sys.stderr)
        failures += 1


with tempfile.TemporaryDirectory() as work:
    for build_type, message in (("Release", None), ("Debug", "builds 'Debug', not Release"),
                                ("RelWithDebInfo", "not Release"), ("", "builds '', not Release")):
        cache = os.path.join(work, "CMakeCache-%s.txt" % build_type)
        with open(cache, "w") as f:
            f.write("CMAKE_BUILD_TYPE:STRING=%s\n" % build_type)
        judged("build type %r" % build_type, message, bench.check_release, cache)

    image = os.path.join(work, "a.img")
    judged("no image", "left no image", bench.check_image, "x", image, 1)
    with open(image, "wb") as f:
        f.truncate(bench.MIB)
    judged("a whole image", None, bench.check_image, "x", image, 1)
    judged("an image of another size", "left %d bytes, not %d" % (bench.MIB, 2 * bench.MIB),
           bench.check_image, "x", image, 2)
    link = os.path.join(work, "l.img")
    os.symlink(image, link)
    judged("a link to an image", "something other than a regular file", bench.check_image, "x", link, 1)

    traced = ['openat(AT_FDCWD, "%s", O_WRONLY|O_CREAT|O_EXCL, 0666) = 3' % image,
              'write(3, "\\0\\0\\0"..., 1048576) = 1048576']
    judged("a trace with a write", None, bench.write_calls_on, image, traced)
    judged("a trace with no write", "the trace shows no call", bench.write_calls_on, image, traced[:1])
    judged("a write on another descriptor", "the trace shows no call", bench.write_calls_on, image,
           [traced[0], 'write(4, "\\0"..., 1048576) = 1048576'])

if failures:
    sys.exit(1)
print("bench checks: each fails on what it must catch")
