#!/usr/bin/env python3
"""The rooms' arrows, read from the #include lines: a file may include only headers of its own
room and of the rooms below it. An include that points up or sideways is named with its
file and line, and the check fails. ARCHITECTURE.md draws the same arrows."""
import pathlib
import re
import sys

# Each room and the rooms its files may include, besides its own.
ALLOWED = {
    "serial": set(),
    "flash": {"serial"},
    "observe": {"flash", "serial"},
    "records": {"observe", "flash", "serial"},
    "report": {"records", "observe", "flash", "serial"},
    "station": {"observe", "flash", "serial"},
    "console": {"station", "observe", "flash", "serial"},
    "watch": {"station", "report", "records", "observe", "flash", "serial"},
    "cli": {"console", "watch", "station", "report", "records", "observe", "flash", "serial"},
    "winframe": set(),
    "ui": {"winframe", "records", "observe", "flash", "serial"},
    "app": {"ui", "winframe", "flash", "serial"},
    "bench": {"winframe", "watch", "station", "report", "records", "observe", "flash", "serial"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    wrong = []
    for room, allowed in ALLOWED.items():
        for path in sorted((root / room).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".c"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) != room and match.group(1) not in allowed:
                    wrong.append(f"{path.relative_to(root)}:{number}: {room}/ may not include "
                                 f"{match.group(1)}/ ({line.strip()})")
    for line in wrong:
        print(line)
    if wrong:
        print(f"{len(wrong)} include(s) against the rooms' arrows (see ARCHITECTURE.md)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
