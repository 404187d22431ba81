#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Types keys into an interactive shell on a pseudo-terminal and waits until
the shell has made DONE_FILE, at most 30 s.

Usage: python3 pty_type.py DONE_FILE KEYS... -- COMMAND ARGUMENT...

COMMAND is run with its arguments as given, through no shell, so a path
among them needs no quoting for any shell or locale. Where PTY_TRANSCRIPT
names a file, everything the shell draws is written there too; where
PTY_WAIT_SECONDS is set, it is the wait in place of 30 s. The terminal is raw from the start, so the line
discipline never edits what is typed ahead: in its line mode a ^U or ^W that
arrives before the shell's line editor has taken the terminal would erase
what came before it. Everything may then be typed at once, whatever the
shell is doing; what the shell draws is read and dropped as it comes, so it
never blocks on a full terminal.
"""

import fcntl
import os
import pty
import select
import shlex
import signal
import struct
import sys
import termios
import time
import tty

ROWS, COLUMNS = 50, 250  # wide enough that no typed line wraps
WAIT_SECONDS = int(os.environ.get("PTY_WAIT_SECONDS", "30"))


def main():
    done_file, *rest = sys.argv[1:]
    if "--" not in rest:
        sys.exit("usage: pty_type.py DONE_FILE KEYS... -- COMMAND ARGUMENT...")
    keys, command = rest[: rest.index("--")], rest[rest.index("--") + 1 :]
    if not command:
        sys.exit("usage: pty_type.py DONE_FILE KEYS... -- COMMAND ARGUMENT...")
    # Raw before the shell exists, so no key can reach the line discipline
    # in its line mode.
    terminal, shell_side = pty.openpty()
    tty.setraw(shell_side)
    fcntl.ioctl(shell_side, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    pid = os.fork()
    if pid == 0:
        os.close(terminal)
        os.setsid()
        fcntl.ioctl(shell_side, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(shell_side, fd)
        if shell_side > 2:
            os.close(shell_side)
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    os.close(shell_side)
    typed = "".join(keys).encode()
    transcript = open(os.environ["PTY_TRANSCRIPT"], "ab") if os.environ.get("PTY_TRANSCRIPT") else None
    deadline = time.monotonic() + WAIT_SECONDS
    shell_open = True
    while shell_open and not os.path.exists(done_file) and time.monotonic() < deadline:
        readable, writable, _ = select.select([terminal], [terminal] if typed else [], [], 0.05)
        if readable:
            try:
                drawn = os.read(terminal, 65536)
            except OSError:  # the shell has gone and closed the terminal
                drawn = b""
            shell_open = bool(drawn)
            if transcript:
                transcript.write(drawn)
        if writable and typed:
            typed = typed[os.write(terminal, typed[:4096]):]
    answered = os.path.exists(done_file)
    # As a terminal that closes: a hangup, and a kill if that is not enough.
    for sig in (signal.SIGHUP, signal.SIGKILL):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            break
        for _ in range(40):
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                break
            time.sleep(0.05)
        else:
            continue
        break
    os.close(terminal)
    if transcript:
        transcript.close()
    if not answered:
        print(f"{shlex.join(command)} did not answer within {WAIT_SECONDS} s", file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
