#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the Python that each shell script hands python3, as a here-document
(python3 - ... <<'END') or as one single-quoted -c argument, into OUT_DIR, a
file each, named for the script and the line it starts on, and lists them.

Usage: embedded_python.py OUT_DIR SCRIPT...
"""

import os
import re
import sys

HEREDOC = re.compile(r"""\bpython3\s+-\s.*<<-?\s*(['"]?)([A-Za-z_][A-Za-z0-9_]*)\1""")
INLINE = re.compile(r"""\bpython3\s+-c\s+'([^']*)'""", re.S)


def pieces(text):
    """(line, code) for each piece of Python in a script's text."""
    lines = text.split("\n")
    for number, line in enumerate(lines, 1):
        heredoc = HEREDOC.search(line)
        if heredoc:
            end = heredoc.group(2)
            body = []
            for later in lines[number:]:
                if later.strip() == end:
                    break
                body.append(later)
            yield number, "\n".join(body) + "\n"
    for inline in INLINE.finditer(text):
        yield text.count("\n", 0, inline.start()) + 1, inline.group(1) + "\n"


def main():
    out_dir, scripts = sys.argv[1], sys.argv[2:]
    for script in scripts:
        with open(script, encoding="utf-8") as f:
            text = f.read()
        for number, code in pieces(text):
            name = "%s:%d.py" % (script.replace("/", "__"), number)
            with open(os.path.join(out_dir, name), "w", encoding="utf-8") as f:
                f.write(code)
            print("%s:%d" % (script, number))


main()
