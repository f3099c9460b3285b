#!/usr/bin/env python3
"""Writes a UTF-8 text of the repository as a text file that Notepad on an old Windows opens
right, for the Windows zip: CR LF line ends, and, when the text is not plain ASCII, UTF-8
with a byte-order mark.

Why UTF-8 with a byte-order mark: Notepad has read it since Windows 2000, so on every system
the programs run on (Windows XP and later), whatever the system's ANSI code page; without
the mark Notepad reads the ANSI code page, which shows Cyrillic right only on a Russian
system (Windows-1251) and may even take such a file for UTF-16.

Usage: make_notepad_text.py INPUT OUTPUT
"""

import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_notepad_text.py INPUT OUTPUT")
    with open(sys.argv[1], encoding="utf-8", newline="") as source:
        text = source.read()
    lines = text.replace("\r\n", "\n").split("\n")
    body = "\r\n".join(lines).encode("utf-8")
    mark = b"" if body.isascii() else b"\xef\xbb\xbf"
    with open(sys.argv[2], "wb") as target:
        target.write(mark + body)


if __name__ == "__main__":
    main()
