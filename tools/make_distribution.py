#!/usr/bin/env python3
"""Makes a demo distribution directory of VOK: what lies beside vok-setup.exe.

    make_distribution.py OUTDIR [--language en|de|fr] [--members N --size-mb M
                         [--per-folder K]] [--damage MEMBER] [--extra NAME=TEXT ...] [--setup-exe FILE]

OUTDIR gets the archive (INSTALL.FIL, or INSTALLD.FIL / INSTALLF.FIL for
German and French), the seven documentation files, the three runtime
libraries and the five shortcut icons. The archive holds a small sample
product with members in every data folder the installer places apart
(OPTIONS, SCRIPT, LOG, UPLOAD, DOWNLOAD), in the destination's own
subfolders (SAMPLES/...) and in the destination itself (VOK.EXE, LOGO.BMP).

--members N --size-mb M  adds generated members SAMPLES/DATA/FILEnnnn.DAT
                         until the archive holds N members of about M MB of
                         data in all (the benchmark's archive).
--per-folder K           puts the generated members K to a folder instead,
                         as DOWNLOAD/DATA/Dnnn/FILEnnnnn.DAT (placed below the
                         download folder, subfolders kept), as large products
                         spread their files.
--damage MEMBER          spoils that member's compressed data (its CRC then
                         fails): the members before it extract, it does not.
--extra NAME=TEXT        one more member, stored after the sample tree.
--setup-exe FILE         copies the setup program into OUTDIR too, without its
                         debugging information when the MinGW strip program is
                         there (the build keeps it; a distribution ships without:
                         the installation copies the program as UNINSTAL.EXE).

Output is deterministic: fixed member times, fixed generated contents.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile

ARCHIVES = {"en": "INSTALL.FIL", "de": "INSTALLD.FIL", "fr": "INSTALLF.FIL"}
DOC_FILES = ["TOOLKIT.DOC", "HISTORY.DOC", "TROUBLE.DOC", "CARDS.DOC", "ORDERING.DOC", "OVERVIEW.DOC", "FIRST.DOC"]
LIBRARIES = ["QUENTARO.DLL", "TARNOS2.DLL", "TARNWIN.DLL"]
MEMBER_TIME = (1997, 3, 15, 12, 0, 0)
VERSION = "3.06"


def crlf(text):
    return text.strip("\n").replace("\n", "\r\n").encode("cp850") + b"\r\n"


DOC_TEXTS = {
    "TOOLKIT.DOC": """VOK Toolkit

The toolkit holds the programs that come with VOK besides the terminal:
the script compiler, the phone book converter and the transfer protocol
test program. Each of them is started from the VOK folder of the Start menu
or from a command prompt in the installation directory.

Scripts are plain text files with the extension .VRX in the script folder.
""",
    "HISTORY.DOC": """VOK version history

3.06  Setup program with its own archive engine; Start-menu folder.
3.00  Options kept in STANDARD.VPA with named entries.
2.90  Option files renamed to STANDARD.*; VOKEVENT.CMD became VOKEVENT.VRX.
2.50  Scripts and options may live outside the installation directory.
2.10  First release for Windows NT.
""",
    "TROUBLE.DOC": """Troubleshooting

The modem does not answer: check the port in Options - Modem, and that no
other program holds it.
Transfers stop at once: choose a smaller block size for the protocol.
Scripts are not found: the script folder is set in Options - Paths.
""",
    "CARDS.DOC": """Supported ISDN cards and modems

Any modem that understands the AT command set works with VOK. ISDN cards
are used through their CAPI driver version 2.0.
""",
    "ORDERING.DOC": """Ordering VOK

The registered version removes the start-up reminder and adds the fax
module. Order from your dealer or directly; prices include one year of
updates.
""",
    "OVERVIEW.DOC": """VOK at a glance

VOK is a terminal and communications program: a terminal with VT100 and
ANSI emulation, file transfers with the usual protocols, a phone book with
call charges, a script language for automatic sessions, and a small
mailbox for incoming calls.
""",
    "FIRST.DOC": """First steps

1. Start VOK from the Start menu.
2. Choose your modem in Options - Modem.
3. Open the phone book (F2), add a number and dial it.
Your options, scripts and logs stay in the folders you chose during setup.
""",
}

STANDARD_VPA = """VPA{version}
[Paths]
DownloadPath="DOWNLOAD"
UploadPath="UPLOAD"
CapturePath="LOG"
ScriptPath="SCRIPT"
OptsPath="OPTIONS"
[Terminal]
Emulation="VT100"
Columns="80"
"""


def sample_members():
    """The sample product: (name, bytes) in archive order."""
    members = [
        ("VOK.EXE", b"MZ" + bytes(range(256)) * 16 + b"VOK terminal program " + VERSION.encode()),
        ("VOKSCR.EXE", b"MZ" + b"VOK script compiler " * 64),
        ("LOGO.BMP", make_bmp()),
        ("README.TXT", crlf("VOK " + VERSION + "\nRead FIRST.DOC to start.")),
        ("OPTIONS/STANDARD.VPA", crlf(STANDARD_VPA.format(version=VERSION))),
        ("OPTIONS/STANDARD.VOK", crlf("VOK" + VERSION + "\nBaud=\"38400\"\nPort=\"COM2\"")),
        ("OPTIONS/STANDARD.TRF", crlf("VOK" + VERSION + "\nTariff=\"Local\"\nUnit=\"0.12\"")),
        ("OPTIONS/STANDARD.VTB", crlf("VOK" + VERSION + "\nToolbar=\"Dial,Hangup,Send,Receive\"")),
        ("SCRIPT/VOKEVENT.VRX", crlf("/* VOK events */\nsay 'event'")),
        ("SCRIPT/SENDFAX.VRX", crlf("/* send a fax */\nsay 'fax'")),
        ("SCRIPT/DEMOS/HELLO.VRX", crlf("/* first script */\nsay 'Hello'")),
        ("LOG/KEEPDIR.TMP", b""),
        ("UPLOAD/KEEPDIR.TMP", b""),
        ("DOWNLOAD/KEEPDIR.TMP", b""),
        ("SAMPLES/WELCOME.TXT", crlf("Welcome to VOK.\nThis file shows the sample folder.")),
        ("SAMPLES/MODEMS/HAYES.INI", crlf("[Hayes]\nInit=\"ATZ\"\nDial=\"ATDT\"")),
    ]
    return members


def generated_members(count, total_bytes, start, per_folder=0):
    """Deterministic members of mixed text and noise, about total_bytes in all."""
    rng = random.Random(1997)
    words = [b"modem", b"terminal", b"script", b"phone", b"transfer", b"VOK", b"option", b"\r\n", b"  "]
    each = max(1, total_bytes // max(1, count))
    out = []
    for i in range(count):
        size = max(0, int(each * (0.5 + rng.random())))
        parts = []
        length = 0
        while length < size:
            if rng.random() < 0.2:
                chunk = rng.randbytes(64)
            else:
                chunk = b" ".join(rng.choice(words) for _ in range(12))
            parts.append(chunk)
            length += len(chunk)
        number = start + i
        name = ("DOWNLOAD/DATA/D%03d/FILE%05d.DAT" % (number // per_folder, number) if per_folder
                else "SAMPLES/DATA/FILE%04d.DAT" % number)
        out.append((name, b"".join(parts)[:size]))
    return out


def make_bmp(width=32, height=16):
    """A small 24-bit picture: a blue band with a white bar."""
    row_bytes = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row += bytes((255, 255, 255)) if 4 <= y < 12 and 4 <= x < 28 and y in (7, 8) else bytes((160, 64, 0))
        row += bytes(row_bytes - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def make_ico(draw):
    """A 16 x 16 icon, 32 bits per pixel; draw(x, y) gives (r, g, b), y from the top."""
    size = 16
    xor = bytearray()
    for y in reversed(range(size)):  # bottom-up rows
        for x in range(size):
            r, g, b = draw(x, y)
            xor += bytes((b, g, r, 255))
    mask = bytes(4 * size)  # 16 rows of 32 bits, all opaque
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def stripes(colours, vertical=False):
    def draw(x, y):
        band = (x if vertical else y) * len(colours) // 16
        return colours[band]
    return draw


def icon_doc(x, y):
    if x < 2 or x > 13:
        return (0, 0, 128)
    return (0, 0, 0) if y % 3 == 2 and 4 <= x <= 11 else (255, 255, 255)


def icon_us(x, y):
    if x < 7 and y < 8:
        return (60, 59, 110)
    return (178, 34, 52) if (y // 2) % 2 == 0 else (255, 255, 255)


def icon_au(x, y):
    if x < 7 and y < 7 and (x == 3 or y == 3 or x == y):
        return (255, 255, 255) if x == 3 or y == 3 else (200, 16, 46)
    return (255, 255, 255) if (x, y) in ((11, 4), (11, 12), (13, 8), (9, 8), (5, 12)) else (1, 33, 105)


def icon_dk(x, y):
    return (255, 255, 255) if x in (5, 6) or y in (7, 8) else (198, 12, 48)


ICONS = {
    "sc_doc.ico": icon_doc,
    "sc_de.ico": stripes([(0, 0, 0), (221, 0, 0), (255, 206, 0)]),
    "sc_us.ico": icon_us,
    "sc_au.ico": icon_au,
    "sc_dk.ico": icon_dk,
}


def library_bytes(name):
    text = ("%s - VOK runtime library (demo)\r\n" % name).encode()
    return b"MZ" + bytes(62) + text * 8


def write_archive(path, members, damage=None):
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, MEMBER_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED if data else zipfile.ZIP_STORED
            info.create_system = 3  # names kept as written (a FAT host's would be lowered)
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)
    if damage is not None:
        spoil_member(path, damage)


def spoil_member(path, name):
    """Flips bits in the middle of the member's data; sizes and CRC stay."""
    with zipfile.ZipFile(path) as archive:
        info = archive.getinfo(name)
    with open(path, "r+b") as f:
        f.seek(info.header_offset)
        local = f.read(30)
        name_length, extra_length = struct.unpack("<HH", local[26:30])
        start = info.header_offset + 30 + name_length + extra_length
        if info.compress_size == 0:
            sys.exit("make_distribution: %s has no data to damage" % name)
        middle = start + info.compress_size // 2
        f.seek(middle)
        byte = f.read(1)
        f.seek(middle)
        f.write(bytes((byte[0] ^ 0x55,)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--language", choices=sorted(ARCHIVES), default="en")
    parser.add_argument("--members", type=int, default=0, help="members in all (adds generated ones)")
    parser.add_argument("--size-mb", type=float, default=0.0, help="data of the generated members, MB")
    parser.add_argument("--per-folder", type=int, default=0, help="generated members to a folder")
    parser.add_argument("--damage", metavar="MEMBER")
    parser.add_argument("--extra", action="append", default=[], metavar="NAME=TEXT")
    parser.add_argument("--setup-exe", metavar="FILE")
    args = parser.parse_args()

    members = sample_members()
    for extra in args.extra:
        name, _, text = extra.partition("=")
        members.append((name, text.encode("cp850")))
    if args.members > len(members):
        members += generated_members(args.members - len(members), int(args.size_mb * 1e6), 1,
                                     args.per_folder)
    names = [name for name, _ in members]
    if args.damage is not None and args.damage not in names:
        sys.exit("make_distribution: no member %s" % args.damage)

    os.makedirs(args.outdir, exist_ok=True)
    for stale in ARCHIVES.values():  # one archive decides the language
        if os.path.exists(os.path.join(args.outdir, stale)):
            os.remove(os.path.join(args.outdir, stale))
    archive = os.path.join(args.outdir, ARCHIVES[args.language])
    write_archive(archive, members, args.damage)
    for name in DOC_FILES:
        with open(os.path.join(args.outdir, name), "wb") as f:
            f.write(crlf(DOC_TEXTS[name]))
    for name in LIBRARIES:
        with open(os.path.join(args.outdir, name), "wb") as f:
            f.write(library_bytes(name))
    for name, draw in ICONS.items():
        with open(os.path.join(args.outdir, name), "wb") as f:
            f.write(make_ico(draw))
    if args.setup_exe:
        target = os.path.join(args.outdir, "vok-setup.exe")
        shutil.copyfile(args.setup_exe, target)
        strip = shutil.which("x86_64-w64-mingw32-strip")
        if strip:
            subprocess.run([strip, "--strip-debug", target], check=True)
    total = sum(len(data) for _, data in members)
    print("%s: %d members, %d bytes of data, %d bytes archived"
          % (archive, len(members), total, os.path.getsize(archive)))


if __name__ == "__main__":
    main()
