#!/usr/bin/env python3
"""Archives made by other tools, extracted by `unpak` and by a peer.

Python's zipfile writes Unix-made archives with UTF-8 names and permission
bits, and zip64 records on request; 7z writes the names of real files. Each
archive is extracted by `unpak` and by bsdtar or 7z, and the two trees must
agree: the same file names (bytes), the same contents and, on Linux, the same
permission bits (both apply the umask). A tool that is missing skips its
cases with a message.

usage: interop.py --unpak PROGRAM [--emulator RUNNER]
  With an emulator (the Windows build under Wine) permissions are not
  compared: Windows files have none.
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import zipfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def tree(root):
    """{relative path (bytes): (content, permission bits)} of the regular files below root."""
    out = {}
    root_b = os.fsencode(root)
    for dirpath, _, files in os.walk(root_b):
        for f in files:
            p = os.path.join(dirpath, f)
            with open(p, "rb") as fh:
                out[os.path.relpath(p, root_b)] = (fh.read(), stat.S_IMODE(os.stat(p).st_mode))
    return out


def run_unpak(args, work, argv):
    command = ([args.emulator] if args.emulator else []) + [args.unpak] + argv
    p = subprocess.run(command, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return p.returncode, p.stdout.decode("utf-8", "replace") + p.stderr.decode("utf-8", "replace")


def compare(args, label, ours, theirs, expect_modes=None):
    a, b = tree(ours), tree(theirs)
    check(sorted(a) == sorted(b), f"{label}: names differ: unpak {sorted(a)} peer {sorted(b)}")
    for name in sorted(set(a) & set(b)):
        check(a[name][0] == b[name][0], f"{label}: {name!r} content differs")
        if not args.emulator:
            check(a[name][1] == b[name][1], f"{label}: {name!r} mode {a[name][1]:o}, peer {b[name][1]:o}")
    if expect_modes and not args.emulator:
        for name, mode in expect_modes.items():
            got = a.get(os.fsencode(name))
            check(got is not None and got[1] == mode,
                  f"{label}: {name} mode {got[1] if got else None:o} expected {mode:o}" if got
                  else f"{label}: {name} missing")


def python_unix_archive(path):
    """Unix host, UTF-8 names (zipfile sets bit 11 for them), modes 0755, 0644, 0600."""
    members = [("bin/run.sh", 0o755, b"#!/bin/sh\necho run\n"),
               ("doc/readme.txt", 0o644, b"read me\n" * 50),
               ("private.key", 0o600, b"secret\n"),
               ("M\u00fcll/\u00e9t\u00e9.txt", 0o644, b"summer\n"),
               ("\u65e5\u672c\u8a9e.txt", 0o640, b"nihongo\n"),
               ("caf\u00e9 cr\u00e8me/na\u00efve.txt", 0o755, b"x" * 3000)]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, mode, data in members:
            info = zipfile.ZipInfo(name, date_time=(2024, 5, 6, 7, 8, 10))
            info.create_system = 3
            info.external_attr = (stat.S_IFREG | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return {name: mode & ~current_umask() for name, mode, _ in members}


def python_zip64_archive(path):
    """Every member with zip64 sizes in its local header (force_zip64)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for i, size in enumerate((0, 1, 5000, 70000)):
            info = zipfile.ZipInfo(f"z64/member{i}.bin", date_time=(2024, 5, 6, 7, 8, 10))
            info.compress_type = zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED
            with z.open(info, "w", force_zip64=True) as f:
                f.write(bytes((j * 7 + i) & 0xFF for j in range(size)))


def current_umask():
    mask = os.umask(0o22)
    os.umask(mask)
    return mask


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--unpak", required=True)
    ap.add_argument("--emulator", default="")
    args = ap.parse_args()
    args.unpak = os.path.abspath(args.unpak)
    have_bsdtar, have_7z = shutil.which("bsdtar"), shutil.which("7z")
    with tempfile.TemporaryDirectory() as work:
        modes = python_unix_archive(os.path.join(work, "unix.zip"))
        python_zip64_archive(os.path.join(work, "zip64.zip"))
        for archive in ("unix.zip", "zip64.zip"):
            rc, text = run_unpak(args, work, ["-t", archive])
            check(rc == 0 and "No errors detected" in text, f"{archive}: unpak -t gave {rc}\n{text}")
            ours = os.path.join(work, archive + ".unpak")
            rc, text = run_unpak(args, work, ["-qq", "-o", archive, "-d", archive + ".unpak"])
            check(rc == 0, f"{archive}: unpak extraction gave {rc}\n{text}")
            if not have_bsdtar:
                print(f"skipped: bsdtar not found, {archive} not compared")
                continue
            theirs = os.path.join(work, archive + ".bsdtar")
            os.mkdir(theirs)
            subprocess.run(["bsdtar", "-xf", os.path.join(work, archive), "-C", theirs], check=True)
            compare(args, archive, ours, theirs, modes if archive == "unix.zip" else None)

        if not have_7z:
            print("skipped: 7z not found, 7z-made archive not tested")
        else:
            source = os.path.join(work, "source")
            for name, data in (("M\u00fcll.txt", b"a"), ("caf\u00e9/na\u00efve.txt", b"b" * 999),
                               ("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.txt", b"c"), ("plain.txt", b"d")):
                p = os.path.join(source, name)
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "wb") as f:
                    f.write(data)
            subprocess.run(["7z", "a", "-tzip", "-bd", "-bso0", os.path.join(work, "seven.zip"), "."],
                           cwd=source, check=True)
            rc, text = run_unpak(args, work, ["-qq", "-o", "seven.zip", "-d", "seven.unpak"])
            check(rc == 0, f"seven.zip: unpak extraction gave {rc}\n{text}")
            theirs = os.path.join(work, "seven.7z")
            subprocess.run(["7z", "x", "-bd", "-bso0", "-o" + theirs, os.path.join(work, "seven.zip")], check=True)
            compare(args, "seven.zip", os.path.join(work, "seven.unpak"), theirs)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
