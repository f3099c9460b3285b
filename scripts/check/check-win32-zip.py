#!/usr/bin/env python3
"""Checks the Windows zip as the operator receives it: its name and the project's version,
exactly the five files in one folder, the three programs 32-bit for Windows 5.1, linked
statically (system DLL imports only; RepairVELDLoader.exe and RepairVELDBench.exe with their
resources, see check-win32-pe.py) and small (the repair window under 600 KB, the bench window
and the command line, which carry the records' report with its page, under 768 KB), and the two texts in the form Notepad on an old Windows
opens right (CR LF line ends; the Russian guide in UTF-8 with a byte-order mark).

Usage: check-win32-zip.py RepairVELDLoader-VERSION-win32.zip
Prints every difference found and exits 1 when there is one.
"""

import os
import re
import sys
import types
import zipfile
from importlib.machinery import SourceFileLoader

HERE = os.path.dirname(os.path.abspath(__file__))
UTF8_MARK = b"\xef\xbb\xbf"
# A dialog program of this size needs a few hundred kilobytes; a part of the static C++
# runtime pulled in by mistake (streams, locales, std::filesystem) adds most of a megabyte.
# The bench window and the command line also read records and draw the report's page and
# its statistics, some 150 KB more.
LARGEST_PROGRAM = {"RepairVELDLoader.exe": 600 * 1024}
LARGEST_REPORTING_PROGRAM = 768 * 1024


def size_failures(name, data):
    largest = LARGEST_PROGRAM.get(name, LARGEST_REPORTING_PROGRAM)
    if len(data) > largest:
        return ["%d bytes, more than %d" % (len(data), largest)]
    return []


def load_pe_checks():
    module = types.ModuleType("check_win32_pe")
    SourceFileLoader(module.__name__, os.path.join(HERE, "check-win32-pe.py")).exec_module(module)
    return module


def project_version():
    with open(os.path.join(HERE, "..", "..", "CMakeLists.txt"), encoding="utf-8") as lists:
        found = re.search(r"project\(RepairVELDLoader VERSION ([0-9.]+)", lists.read())
    return found.group(1)


def crlf_failures(name, data):
    """Line ends other than CR LF, and a last line without one."""
    failures = []
    bare_lf = len(re.findall(rb"(?<!\r)\n", data))
    bare_cr = len(re.findall(rb"\r(?!\n)", data))
    if bare_lf or bare_cr:
        failures.append("%s: %d LF and %d CR line ends without their pair" %
                        (name, bare_lf, bare_cr))
    if not data.endswith(b"\r\n"):
        failures.append("%s: last line without CR LF" % name)
    return failures


def guide_failures(data):
    failures = crlf_failures("README.txt", data)
    if not data.startswith(UTF8_MARK):
        failures.append("README.txt: no UTF-8 byte-order mark")
    try:
        text = data[len(UTF8_MARK):].decode("utf-8")
    except UnicodeDecodeError as error:
        return failures + ["README.txt: not UTF-8 (%s)" % error]
    for expected in ("Руководство оператора", "image_repair.bin", "Исправить загрузчик",
                     "Отпустите клавишу POWER и SA2", "Прошика ПО ОК", "RepairVELDBench.exe",
                     "Отпущены"):
        if expected not in text:
            failures.append("README.txt: does not say %r" % expected)
    return failures


def licence_failures(data):
    failures = crlf_failures("LICENSE.txt", data)
    if not data.isascii():
        failures.append("LICENSE.txt: not plain ASCII")
    for expected in (b"MIT License", b"Copyright (c) 2026 RepairVELDLoader developers"):
        if expected not in data:
            failures.append("LICENSE.txt: does not say %r" % expected.decode())
    return failures


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-win32-zip.py RepairVELDLoader-VERSION-win32.zip")
    path = sys.argv[1]
    folder = "RepairVELDLoader-%s-win32" % project_version()
    failures = []
    if os.path.basename(path) != folder + ".zip":
        failures.append("file name %s, expected %s.zip" % (os.path.basename(path), folder))
    with zipfile.ZipFile(path) as archive:
        files = {info.filename: archive.read(info) for info in archive.infolist()
                 if not info.is_dir()}
    pe = load_pe_checks()
    expected = {folder + "/" + name: check for name, check in (
        ("RepairVELDLoader.exe",
         lambda data: size_failures("RepairVELDLoader.exe", data) +
         pe.window_program_failures(data)),
        ("RepairVELDBench.exe",
         lambda data: size_failures("RepairVELDBench.exe", data) +
         pe.bench_program_failures(data)),
        ("repairveld.exe",
         lambda data: size_failures("repairveld.exe", data) + pe.console_program_failures(data)),
        ("README.txt", guide_failures),
        ("LICENSE.txt", licence_failures))}
    if sorted(files) != sorted(expected):
        failures.append("files %s, expected %s" % (sorted(files), sorted(expected)))
    for name, check in expected.items():
        if name in files:
            failures += ["%s: %s" % (os.path.basename(name), failure) if name.endswith(".exe")
                         else failure for failure in check(files[name])]
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        sys.exit(1)
    print("%s: the three 32-bit programs, the guide and the licence as expected" % path)


if __name__ == "__main__":
    main()
