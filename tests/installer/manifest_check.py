#!/usr/bin/env python3
"""Reads the manifest (resource 1 of type 24) out of built Windows programs
and checks what it must say: manifest_check.py setup|unpak PROGRAM

Both programs: run as the invoking user (asInvoker), UTF-8 as the ANSI code
page, and Windows 7, 8, 8.1 and 10/11 as supported systems. The setup
program also: per-monitor DPI awareness v2 with system awareness as the
fallback, and the common controls version 6. The PE file is read here, by
its headers, not through any Windows call.
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
WINDOWS_7_TO_11 = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}


def resource(data, type_id, name_id):
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    (sections,) = struct.unpack_from("<H", data, pe + 6)
    (optional_size,) = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size

    def offset_of(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("RVA 0x%x in no section" % rva)

    base = offset_of(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield name, target

    def find(directory, wanted):
        for name, target in entries(directory):
            if not name & 0x80000000 and name == wanted:
                return target
        return None

    level = find(0, type_id)
    if level is None or not level & 0x80000000:
        return None
    level = find(level & 0x7FFFFFFF, name_id)
    if level is None or not level & 0x80000000:
        return None
    languages = list(entries(level & 0x7FFFFFFF))
    if len(languages) != 1:
        raise ValueError("%d languages of the manifest" % len(languages))
    rva, size = struct.unpack_from("<II", data, base + languages[0][1])
    start = offset_of(rva)
    return data[start:start + size]


def local(tag):
    return tag.rsplit("}", 1)[-1]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    text = resource(data, RT_MANIFEST, 1)
    if text is None:
        print("%s: no manifest resource 1" % path)
        return 1
    root = ET.fromstring(text)
    found = {}
    for element in root.iter():
        found.setdefault(local(element.tag), []).append(element)
    problems = []

    def expect(what, ok):
        if not ok:
            problems.append(what)

    levels = [e.get("level") for e in found.get("requestedExecutionLevel", [])]
    expect("requestedExecutionLevel asInvoker (found %s)" % levels, levels == ["asInvoker"])
    code_pages = [(e.text or "").strip() for e in found.get("activeCodePage", [])]
    expect("activeCodePage UTF-8 (found %s)" % code_pages, code_pages == ["UTF-8"])
    systems = {e.get("Id") for e in found.get("supportedOS", [])}
    expect("supportedOS of Windows 7 to 11 (found %s)" % sorted(systems), systems == WINDOWS_7_TO_11)
    dependencies = [(e.get("name"), e.get("version")) for e in found.get("assemblyIdentity", [])
                    if e.get("name") == "Microsoft.Windows.Common-Controls"]
    awareness = [(e.text or "").strip() for e in found.get("dpiAwareness", [])]
    aware = [(e.text or "").strip().lower() for e in found.get("dpiAware", [])]
    if kind == "setup":
        expect("common controls 6.0.0.0 (found %s)" % dependencies,
               dependencies == [("Microsoft.Windows.Common-Controls", "6.0.0.0")])
        expect("dpiAwareness PerMonitorV2 first (found %s)" % awareness,
               len(awareness) == 1 and awareness[0].split(",")[0].strip() == "PerMonitorV2")
        expect("dpiAware true as the fallback (found %s)" % aware, aware == ["true"])
    else:
        expect("no window settings in a console program", not dependencies and not awareness and not aware)
    for problem in problems:
        print("%s: manifest lacks %s" % (path, problem))
    if not problems:
        print("%s: manifest as required" % path)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
