#!/usr/bin/env python3
"""Checks the shipping 32-bit RepairVELDLoader.exe as a file: its PE header (32-bit GUI
program for Windows 5.1), its imports (system DLLs only, no MinGW runtime DLLs) and its
resources (both dialogs to the letter, the strings, the icon's 13 images, the version block
and the manifest, all in Russian). The Windows zip's check also loads it for the bench window,
RepairVELDBench.exe, and for repairveld.exe.

Standard library only; reads the file itself, so it runs on any host.

Usage: check-win32-pe.py PATH/TO/RepairVELDLoader.exe
Prints every difference found and exits 1 when there is one.
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

LANG_RUSSIAN = 0x0419
RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 6, 14, 16, 24

# DLLs that every Windows from 5.1 on has (setupapi.dll: port identities; shell32.dll: the
# user's records folder, the command line and the folder opened; comdlg32.dll: the bench
# window's file dialogs).
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "ws2_32.dll",
               "msvcrt.dll", "advapi32.dll", "setupapi.dll", "shell32.dll", "comdlg32.dll"}

# Dialog templates: (style, extended style, x, y, cx, cy, caption, font) and their controls
# in template order: (id, class, text, x, y, cx, cy, style). Ordinal texts are numbers.
SHELL_FONT = (8, 400, 0, 1, "MS Shell Dlg")
DIALOGS = {
    100: ((0x80C800C8, 0, 0, 0, 170, 62, "О проекте FlasherOrviTerminal", SHELL_FONT), [
        (-1, "static", 128, 14, 14, 21, 20, 0x50000003),
        (-1, "static", "FlasherOrviTerminal, версия 1.0", 42, 14, 114, 8, 0x50020080),
        (-1, "static", None, 42, 26, 114, 8, 0x50020000),
        (1, "button", "ОК", 113, 41, 50, 14, 0x50030001),
    ]),
    102: ((0x90CC0048, 0x00040000, 0, 0, 445, 149, "RepairVELDLoader v1.00", SHELL_FONT), [
        (1, "button", "ОК", 335, 122, 50, 14, 0x50010001),
        (2, "button", "Отмена", 389, 122, 50, 14, 0x50010000),
        (1000, "button", "Исправить загрузчик", 28, 109, 120, 27, 0x50010000),
        (1001, "listbox", "", 7, 36, 432, 19, 0x40A10101),
        (1002, "msctls_progress32", "", 200, 58, 228, 18, 0x50800001),
        (1003, "msctls_progress32", "", 199, 84, 228, 20, 0x50800001),
        (1008, "combobox", "", 23, 82, 147, 35, 0x50210102),
        (-1, "static", "Выберите COM порт", 64, 61, 73, 13, 0x50020000),
    ]),
}

STRINGS = {
    101: "&О проекте FlasherOrviTerminal...",
    103: "Не удалось инициализировать Windows Sockets.",
}

VERSION_STRINGS = {
    "FileDescription": "FlasherOrviTerminal",
    "FileVersion": "1.0.0.1",
    "InternalName": "FlasherOrviTerminal.exe",
    "OriginalFilename": "FlasherOrviTerminal.exe",
    "ProductVersion": "1.0.0.1",
}
VERSION_FIELDS_PRESENT = ("CompanyName", "LegalCopyright", "ProductName")

BENCH_VERSION_STRINGS = {
    "FileDescription": "Стенд: восстановление загрузчика",
    "FileVersion": "1.0.0.1",
    "InternalName": "RepairVELDBench.exe",
    "OriginalFilename": "RepairVELDBench.exe",
    "ProductVersion": "1.0.0.1",
}
# The bench window's dialogs: the window, its settings, the question at closing, a slot's log.
BENCH_DIALOGS = (200, 201, 202, 203)
BENCH_CAPTION = "Стенд: восстановление загрузчика"

# (size, bits per pixel) of icon 128's images, in its directory's order.
ICON_IMAGES = [(48, 4), (32, 4), (24, 4), (16, 4), (48, 8), (32, 8), (24, 8), (16, 8),
               (256, 32), (48, 32), (32, 32), (24, 32), (16, 32)]

# Functions of later systems than Windows 5.1 that the compiler's runtime libraries are known
# to call, and the device-property functions a port's description could reach for: an import
# of one of them keeps the program from starting on Windows 5.1.
LATER_SYSTEM_FUNCTIONS = {
    "GetTickCount64", "GetSystemTimePreciseAsFileTime", "InitializeConditionVariable",
    "SleepConditionVariableCS", "SleepConditionVariableSRW", "WakeConditionVariable",
    "WakeAllConditionVariable", "InitializeSRWLock", "AcquireSRWLockExclusive",
    "AcquireSRWLockShared", "ReleaseSRWLockExclusive", "ReleaseSRWLockShared",
    "TryAcquireSRWLockExclusive", "TryAcquireSRWLockShared", "InitOnceExecuteOnce",
    "InitOnceBeginInitialize", "InitOnceComplete", "InitializeCriticalSectionEx",
    "CreateEventExA", "CreateEventExW", "CreateMutexExW", "CreateSemaphoreExW",
    "WaitOnAddress", "WakeByAddressSingle", "WakeByAddressAll", "FlsAlloc", "FlsFree",
    "FlsGetValue", "FlsSetValue", "GetThreadId", "GetCurrentProcessorNumber",
    "GetFinalPathNameByHandleW", "GetFileInformationByHandleEx", "SetFileInformationByHandle",
    "CancelIoEx", "CreateSymbolicLinkW", "CreateFile2", "LCMapStringEx", "CompareStringEx",
    "GetLocaleInfoEx", "GetUserDefaultLocaleName", "QueryFullProcessImageNameW",
    "GetErrorMode", "SetThreadErrorMode", "RegGetValueW", "RegGetValueA",
    "SetupDiGetDevicePropertyW", "SetupDiGetDevicePropertyKeys", "CM_Get_DevNode_PropertyW",
}

CONTROL_CLASS_ORDINALS = {0x80: "button", 0x81: "edit", 0x82: "static", 0x83: "listbox",
                          0x84: "scrollbar", 0x85: "combobox"}


class PeImage:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        (self.os_version, _, self.subsystem_version) = (
            struct.unpack_from("<HH", data, optional + 40),
            struct.unpack_from("<HH", data, optional + 44),
            struct.unpack_from("<HH", data, optional + 48))
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, virtual_size, address, raw_size, raw_offset = struct.unpack_from(
                "<8sIIII", data, table + 40 * i)
            self.sections.append((address, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for address, size, raw_offset in self.sections:
            if address <= rva < address + size:
                return raw_offset + rva - address
        raise ValueError("address 0x%X outside every section" % rva)

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

    def imports(self):
        """{DLL name: [function names]} (functions imported by ordinal as "#n")."""
        rva = self.directories[1][0]
        width, ordinal_flag = (4, 0x80000000) if self.magic == 0x10B else (8, 1 << 63)
        found = {}
        while rva:
            descriptor = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if not any(descriptor):
                break
            functions = found.setdefault(self.c_string(descriptor[3]), [])
            thunk = descriptor[0] or descriptor[4]
            while True:
                entry = int.from_bytes(self.data[self.offset(thunk):self.offset(thunk) + width],
                                       "little")
                if entry == 0:
                    break
                if entry & ordinal_flag:
                    functions.append("#%d" % (entry & 0xFFFF))
                else:
                    functions.append(self.c_string(entry + 2))
                thunk += width
            rva += 20
        return found

    def resources(self):
        """{(type, name, language): bytes}; names and types are numbers or strings."""
        base_rva = self.directories[2][0]
        if base_rva == 0:
            return {}
        base = self.offset(base_rva)
        found = {}

        def key(entry_name):
            if entry_name & 0x80000000:
                at = base + (entry_name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", self.data, at)[0]
                return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            return entry_name

        def walk(directory, path):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, path + (key(name),))
                else:
                    data_rva, size = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset(data_rva)
                    found[path + (key(name),)] = self.data[start:start + size]

        walk(0, ())
        return found


class Reader:
    """Reads a resource's little-endian fields in order."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def text(self):
        end = self.at
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        value = self.data[self.at:end].decode("utf-16-le")
        self.at = end + 2
        return value

    def text_or_ordinal(self):
        first = struct.unpack_from("<H", self.data, self.at)[0]
        if first == 0xFFFF:
            self.at += 2
            return self.take("H")
        return self.text()

    def align(self):
        self.at += -self.at % 4


def parse_dialog(data):
    r = Reader(data)
    version, signature, _, ex_style, style, count, x, y, cx, cy = r.take("HHIIIHhhhh")
    if (version, signature) != (1, 0xFFFF):
        raise ValueError("not an extended dialog template")
    r.text_or_ordinal()  # menu
    r.text_or_ordinal()  # class
    caption = r.text()
    font = None
    if style & 0x40:  # DS_SETFONT
        point_size, weight, italic, charset = r.take("HHBB")
        font = (point_size, weight, italic, charset, r.text())
    controls = []
    for _ in range(count):
        r.align()
        _, control_ex_style, control_style, cx_, cy_, w, h, control_id = r.take("IIIhhhhi")
        window_class = r.text_or_ordinal()
        if isinstance(window_class, int):
            window_class = CONTROL_CLASS_ORDINALS.get(window_class, window_class)
        else:
            window_class = window_class.lower()
        text = r.text_or_ordinal()
        extra = r.take("H")
        r.at += extra
        controls.append(((control_id, window_class, text, cx_, cy_, w, h, control_style),
                         control_ex_style))
    return (style, ex_style, x, y, cx, cy, caption, font), controls


def parse_version_node(data, at):
    """(key, value bytes, children, end) of one node of a version resource."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, at)
    r = Reader(data)
    r.at = at + 6
    key = r.text()
    r.align()
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[r.at:r.at + value_size]
    r.at += value_size
    r.align()
    children = []
    end = at + length
    while r.at < end:
        child = parse_version_node(data, r.at)
        children.append(child)
        r.at = child[3]
        r.align()
    return key, value, children, end


class Check:
    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append("%s: %r, expected %r" % (what, actual, expected))

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)


SUBSYSTEM_GUI, SUBSYSTEM_CONSOLE = 2, 3


def check_header(check, image, subsystem=SUBSYSTEM_GUI):
    check.equal("machine", hex(image.machine), hex(0x14C))
    check.equal("PE32 optional header", hex(image.magic), hex(0x10B))
    check.true("32-bit machine flag", image.characteristics & 0x0100)
    check.true("executable image flag", image.characteristics & 0x0002)
    check.equal("subsystem (2: Windows GUI, 3: console)", image.subsystem, subsystem)
    check.equal("subsystem version", image.subsystem_version, (5, 1))
    check.equal("operating system version", image.os_version, (5, 1))


def check_imports(check, image):
    imports = image.imports()
    dlls = [name.lower() for name in imports]
    check.true("imports KERNEL32.dll", "kernel32.dll" in dlls)
    for name in dlls:
        check.true("imported DLL %s is not one of the system's" % name, name in SYSTEM_DLLS)
    later = sorted(f for functions in imports.values() for f in functions
                   if f in LATER_SYSTEM_FUNCTIONS)
    check.equal("imported functions that Windows 5.1 lacks", later, [])


def check_dialogs(check, resources):
    for number, (expected_header, expected_controls) in DIALOGS.items():
        data = resources.get((RT_DIALOG, number, LANG_RUSSIAN))
        if data is None:
            check.failures.append("dialog %d (Russian) missing" % number)
            continue
        header, controls = parse_dialog(data)
        check.equal("dialog %d template" % number, header, expected_header)
        check.equal("dialog %d control count" % number, len(controls), len(expected_controls))
        for i, ((control, ex_style), expected) in enumerate(zip(controls, expected_controls)):
            if expected[2] is None:  # a text of the implementer's: present, not empty
                check.true("dialog %d control %d text empty" % (number, i + 1), control[2])
                control = control[:2] + (None,) + control[3:]
            check.equal("dialog %d control %d" % (number, i + 1), control, expected)
            check.equal("dialog %d control %d extended style" % (number, i + 1), ex_style, 0)


def check_strings(check, resources):
    for number, expected in STRINGS.items():
        block = resources.get((RT_STRING, number // 16 + 1, LANG_RUSSIAN))
        if block is None:
            check.failures.append("string %d (Russian) missing" % number)
            continue
        r = Reader(block)
        for _ in range(number % 16):
            r.at += 2 + 2 * r.take("H")
        length = r.take("H")
        check.equal("string %d" % number, block[r.at:r.at + 2 * length].decode("utf-16-le"),
                    expected)


def check_icon(check, resources):
    group = resources.get((RT_GROUP_ICON, 128, LANG_RUSSIAN))
    if group is None:
        check.failures.append("icon 128 (Russian) missing")
        return
    r = Reader(group)
    _, kind, count = r.take("HHH")
    check.equal("icon group type", kind, 1)
    entries = [r.take("BBBBHHIH") for _ in range(count)]
    check.equal("icon images (size, bits)",
                [(e[0] or 256, e[5]) for e in entries], ICON_IMAGES)
    for width, height, colours, _, planes, bits, size, number in entries:
        width, height = width or 256, height or 256
        what = "icon image %d (%d px, %d bpp)" % (number, width, bits)
        image = resources.get((RT_ICON, number, LANG_RUSSIAN))
        if image is None:
            check.failures.append(what + " missing")
            continue
        check.equal(what + " size in directory", size, len(image))
        check.equal(what + " colour count", colours, 16 if bits == 4 else 0)
        check.equal(what + " square", width, height)
        if width == 256:
            check.equal(what + " PNG signature", image[:8], b"\x89PNG\r\n\x1a\n")
            check.equal(what + " PNG size", struct.unpack_from(">II", image, 16), (256, 256))
        else:
            header = struct.unpack_from("<IiiHH", image, 0)
            check.equal(what + " bitmap header", header, (40, width, 2 * width, 1, bits))


def check_version(check, resources, strings=None, debug=True):
    data = resources.get((RT_VERSION, 1, LANG_RUSSIAN))
    if data is None:
        check.failures.append("version block (Russian) missing")
        return
    key, fixed, children, _ = parse_version_node(data, 0)
    check.equal("version block key", key, "VS_VERSION_INFO")
    (signature, _, file_ms, file_ls, product_ms, product_ls, mask, flags, os_kind, file_type,
     _, _, _) = struct.unpack("<13I", fixed)
    check.equal("version signature", hex(signature), hex(0xFEEF04BD))
    check.equal("file version", (file_ms, file_ls), (0x00010000, 0x00000001))
    check.equal("product version", (product_ms, product_ls), (0x00010000, 0x00000001))
    check.equal("debug build flag", bool(flags & mask & 0x1), debug)
    check.equal("file OS (VOS_NT_WINDOWS32)", hex(os_kind), hex(0x40004))
    check.equal("file type (VFT_APP)", file_type, 1)
    nodes = {child[0]: child for child in children}
    tables = {table[0]: table for table in nodes.get("StringFileInfo", ("", b"", [], 0))[2]}
    check.equal("string tables", sorted(tables), ["041904B0"])
    values = {}
    for name, value, _, _ in tables.get("041904B0", ("", b"", [], 0))[2]:
        values[name] = value.decode("utf-16-le").rstrip("\0")
    for name, expected in (strings or VERSION_STRINGS).items():
        check.equal("version text " + name, values.get(name), expected)
    for name in VERSION_FIELDS_PRESENT:
        check.true("version text %s present" % name, values.get(name))
    translations = [child[1] for child in nodes.get("VarFileInfo", ("", b"", [], 0))[2]
                    if child[0] == "Translation"]
    check.equal("translation", translations, [struct.pack("<HH", 0x0419, 1200)])


def check_manifest(check, resources):
    manifests = {key: data for key, data in resources.items() if key[0] == RT_MANIFEST}
    check.equal("manifests", sorted(manifests), [(RT_MANIFEST, 1, LANG_RUSSIAN)])
    if not manifests:
        return
    root = ElementTree.fromstring(next(iter(manifests.values())))
    by_tag = {}
    for element in root.iter():
        by_tag.setdefault(element.tag.split("}")[-1], []).append(element)
    levels = by_tag.get("requestedExecutionLevel", [])
    check.equal("execution level", [(e.get("level"), e.get("uiAccess")) for e in levels],
                [("asInvoker", "false")])
    check.equal("resolution awareness",
                [(e.text or "").strip().lower() for e in by_tag.get("dpiAware", [])], ["true"])
    check.equal("dependencies (none: no common-controls version, the classic look)",
                len(by_tag.get("dependency", [])), 0)


def check_languages(check, resources):
    for kind, name, language in resources:
        check.equal("language of resource type %s, %s" % (kind, name), hex(language),
                    hex(LANG_RUSSIAN))


def window_program_failures(data):
    """What differs in RepairVELDLoader.exe (its file's bytes) from what it must be."""
    image = PeImage(data)
    check = Check()
    resources = image.resources()
    check_header(check, image)
    check_imports(check, image)
    check_languages(check, resources)
    check_dialogs(check, resources)
    check_strings(check, resources)
    check_icon(check, resources)
    check_version(check, resources)
    check_manifest(check, resources)
    return check.failures


def bench_program_failures(data):
    """What differs in RepairVELDBench.exe from what it must be: a 32-bit GUI program for
    Windows 5.1 with system imports only, its dialogs, icon, version block and manifest, all in
    Russian."""
    image = PeImage(data)
    check = Check()
    resources = image.resources()
    check_header(check, image)
    check_imports(check, image)
    check_languages(check, resources)
    for number in BENCH_DIALOGS:
        check.true("bench dialog %d (Russian)" % number,
                   (RT_DIALOG, number, LANG_RUSSIAN) in resources)
    if (RT_DIALOG, BENCH_DIALOGS[0], LANG_RUSSIAN) in resources:
        header, _ = parse_dialog(resources[(RT_DIALOG, BENCH_DIALOGS[0], LANG_RUSSIAN)])
        check.equal("bench window caption", header[6], BENCH_CAPTION)
    check_icon(check, resources)
    check_version(check, resources, BENCH_VERSION_STRINGS, debug=False)
    check_manifest(check, resources)
    return check.failures


def console_program_failures(data):
    """What differs in a 32-bit console program (repairveld.exe) from what it must be: a
    program for Windows 5.1 that imports from system DLLs only."""
    image = PeImage(data)
    check = Check()
    check_header(check, image, SUBSYSTEM_CONSOLE)
    check_imports(check, image)
    return check.failures


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-win32-pe.py RepairVELDLoader.exe")
    with open(sys.argv[1], "rb") as program:
        failures = window_program_failures(program.read())
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        sys.exit(1)
    print("%s: 32-bit GUI program for Windows 5.1 with its resources as expected" % sys.argv[1])


if __name__ == "__main__":
    main()
