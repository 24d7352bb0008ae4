#!/usr/bin/env python3
"""Makes an earlier VOK installation for the setup program to upgrade.

    make_earlier_installation.py DIR [--layout keyed|numbered] [--version V]
                                 [--capture PATH] [--script PATH]
                                 [--download PATH] [--upload PATH] [--options PATH]

DIR gets what an installation of that version leaves behind:

- its settings file in OPTIONS: STANDARD.VPA in the keyed layout
  (DownloadPath="..." lines; versions from 2.50 on) or VOKPATH.DAT with the
  folders on numbered lines (older versions; from 2.50 on with the extra
  line between the capture and the script folder);
- option files under their old names (STANDARD, VOKPHONE.FEE, VOK.KEY,
  VOKTOOL.BAR) beside one already named the new way (STANDARD.VTR), which
  the carry-over renames for versions below 2.90;
- scripts, VOKEVENT.CMD among them (renamed to VOKEVENT.VRX below 2.90);
- the phone book DIALDIR in DIR itself;
- files the new version removes (VIEWPIC1.EXE, PROTO_B.DLL, the sample
  scripts of SCRIPT\\SCRDEMOS\\MISC).

The capture (log) folder is LOGS, the script folder SCRIPT, unless given
(--capture, --script: relative to DIR or absolute, as the product stores
them). --download, --upload and --options change only what the settings
file says (DOWNLOAD, UPLOAD, OPTIONS otherwise), written as given, so that
a test can hand the setup program settings of any kind; the option files
stay in DIR\OPTIONS, where the setup program looks for the settings file. Versions 2.50 to 2.99 (keyed) and below 2.00 or 2.06 to 2.09
(numbered) are beta versions, which the dialog warns about.

Output is deterministic. Line ends are CR LF, as the product writes them.
The texts are in code page 850 unless --encoding names another (the
product writes its settings in the system's ANSI code page: cp1252 on a
western system).
"""
import argparse
import os
import sys


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


ENCODING = "cp850"


def lines(*texts):
    return "".join(t + "\r\n" for t in texts).encode(ENCODING)


def local(root, stored):
    """Where a stored folder lies: relative ones below root."""
    if len(stored) >= 3 and stored[1:3] == ":\\" or stored.startswith("\\"):
        return None  # absolute: somewhere the generator does not touch
    return os.path.join(root, *stored.split("\\"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dir")
    parser.add_argument("--layout", choices=["keyed", "numbered"], default="keyed")
    parser.add_argument("--version", help="version text (default 3.00 keyed, 2.10 numbered)")
    parser.add_argument("--capture", default="LOGS")
    parser.add_argument("--script", default="SCRIPT")
    parser.add_argument("--download", default="DOWNLOAD")
    parser.add_argument("--upload", default="UPLOAD")
    parser.add_argument("--options", default="OPTIONS")
    parser.add_argument("--encoding", default="cp850")
    args = parser.parse_args()
    global ENCODING
    ENCODING = args.encoding
    version = args.version or ("3.00" if args.layout == "keyed" else "2.10")
    root = args.dir

    folders = {"download": args.download, "upload": args.upload, "capture": args.capture,
               "script": args.script, "options": args.options}
    if args.layout == "keyed":
        write(os.path.join(root, "OPTIONS", "STANDARD.VPA"), lines(
            "VPA" + version,
            "[Paths]",
            'DownloadPath="%s"' % folders["download"],
            'UploadPath="%s"' % folders["upload"],
            'CapturePath="%s"' % folders["capture"],
            'ScriptPath="%s"' % folders["script"],
            'OptsPath="%s"' % folders["options"],
            "[Terminal]",
            'Emulation="ANSI"',
            'Columns="132"'))
    else:
        extra = ["Protocol=ZMODEM"] if version >= "2.50" else []
        write(os.path.join(root, "OPTIONS", "VOKPATH.DAT"), lines(
            "VOK" + version, folders["download"], "Colours=7", folders["upload"], "Beep=1",
            folders["capture"], *extra, folders["script"], folders["options"], "Port=COM1"))

    options = os.path.join(root, "OPTIONS")
    write(os.path.join(options, "STANDARD"), lines("earlier main options " + version, 'Baud="9600"'))
    write(os.path.join(options, "VOKPHONE.FEE"), lines("earlier charges " + version))
    write(os.path.join(options, "VOK.KEY"), lines("earlier keys " + version))
    write(os.path.join(options, "VOKTOOL.BAR"), lines("earlier toolbar " + version))
    write(os.path.join(options, "STANDARD.VTR"), lines("earlier transfer options " + version))

    script = local(root, folders["script"])
    if script is not None:
        write(os.path.join(script, "VOKEVENT.CMD"), lines("/* earlier events */", "say 'mine'"))
        write(os.path.join(script, "MYLOGIN.VRX"), lines("/* my login */", "say 'login'"))
        write(os.path.join(script, "MINE", "NIGHTLY.VRX"), lines("/* nightly poll */", "say 'poll'"))
        for n, name in enumerate(["1_START", "2_BRANCH", "3_REPEAT", "4_DIALER", "5_ANSWER", "6_CALLBOX",
                                  "7_CALLBOX"], 1):
            write(os.path.join(script, "SCRDEMOS", "MISC", name), lines("/* sample %d */" % n))
    capture = local(root, folders["capture"])
    if capture is not None:
        write(os.path.join(capture, "SESSION.LOG"), lines("earlier session log"))

    write(os.path.join(root, "DIALDIR"), lines("earlier phone book " + version, "Home;0123456"))
    write(os.path.join(root, "VOK.EXE"), b"MZ earlier VOK " + version.encode())
    write(os.path.join(root, "VIEWPIC1.EXE"), b"MZ obsolete viewer")
    write(os.path.join(root, "PROTO_B.DLL"), b"MZ obsolete protocol")
    print("%s: earlier installation %s, %s layout" % (root, version, args.layout))


if __name__ == "__main__":
    sys.exit(main())
