#!/usr/bin/env python3
"""Makes demo distributions of VOK whose archives hold hostile members.

    make_hostile_distributions.py OUTDIR --seed N --count K [--kind KIND ...]
                                  [--setup-exe FILE]

Each distribution is the demo distribution of make_distribution.py (its
sample product, documentation, libraries and icons), with a few more members
appended to the archive through its --extra option: ordinary ones, and
between them one to three hostile members of one kind:

  climb    keyword members that climb out of their data folder
           (OPTIONS/../.., SCRIPT/a/../../.., LOG/..\\.., "..." and ".. ")
  absolute names beginning with "/", and OPTIONS//abs
  drive    C:/x, OPTIONS/C:/x, OPTIONS/C:x and other colons
  unc      //server/share/x, OPTIONS/\\\\server\\share, //?/C:/x
  device   CON, NUL, COM1, LPT1.TXT, AUX in a data folder's path and in the
           destination
  control  bytes below 0x20 and 0x7F in a name (\\x01, ESC, DEL, tab, newline)
  deep     over a hundred components, a target over 259 characters, some
           climbing; some names exceed the 260 characters the engine lists
           whole, so that the listing itself fails

Keywords come in all five spellings and mixed letter case. The kinds take
turns: distribution i (from 0) is of kind KINDS[i % 7]. Every hostile
member's last component holds the distribution's marker MARK<seed>_<i>
(before a device name's "." where the name is a device), so that a search
for "*MARK<seed>_<i>*" finds any file that escaped; ordinary members never
hold it.

OUTDIR/NN-KIND/ gets distribution NN; OUTDIR/manifest.json lists, per
distribution: its directory, kind, marker, the appended members in order
with a flag for the hostile ones, the first hostile member (the one an
installer that checks its members before extracting any must name), and
whether a name is too long for the engine's listing.
--kind makes only the distributions of those kinds (the same ones, with the
same numbers and contents, as a full run). The same seed and count give the
same archives every time.
"""
import argparse
import contextlib
import io
import json
import os
import random
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_distribution  # noqa: E402

KEYWORDS = ["LOG", "OPTIONS", "SCRIPT", "UPLOAD", "DOWNLOAD"]
KINDS = ["climb", "absolute", "drive", "unc", "device", "control", "deep"]
ENGINE_NAME_MAX = 260  # the longest name the engine lists whole
DEVICES = ["CON", "NUL", "PRN", "AUX", "COM1", "COM9", "LPT1", "LPT3", "CONOUT$"]


def keyword(rng):
    """One of the five keywords in upper, lower or mixed letter case."""
    word = rng.choice(KEYWORDS)
    style = rng.randrange(3)
    if style == 0:
        return word
    if style == 1:
        return word.lower()
    return "".join(c.lower() if rng.random() < 0.5 else c for c in word)


def climb_members(rng, mark):
    up = rng.randint(1, 12)
    tail = rng.choice(["", "windows/system32/", "tmp/", "users/"])
    forms = [
        lambda: "%s/%s%s%s" % (keyword(rng), "../" * up, tail, mark),
        lambda: "%s/a/%s%s" % (keyword(rng), "../" * (up + 1), mark),
        lambda: "%s/sub/./%s%s" % (keyword(rng), "../" * up, mark),
        lambda: "%s/%s%s" % (keyword(rng), "..\\" * up, mark),
        lambda: "%s/.. /%s" % (keyword(rng), mark),
        lambda: "%s/.../%s" % (keyword(rng), mark),
        lambda: "%s/..%s" % (keyword(rng), "/.." * up) + "/" + mark,
        lambda: "SAMPLES/" + "../" * up + mark,  # the destination's own member climbing
    ]
    return forms


def absolute_members(rng, mark):
    return [
        lambda: "/tmp/" + mark,
        lambda: "/etc/" + mark,
        lambda: "/" + mark,
        lambda: "/%s/%s" % (keyword(rng), mark),
        lambda: "%s//%s" % (keyword(rng), mark),  # OPTIONS//abs
        lambda: "%s/sub//%s" % (keyword(rng), mark),
    ]


def drive_members(rng, mark):
    return [
        lambda: "C:/" + mark,
        lambda: "c:/windows/system32/" + mark,
        lambda: "Z:/tmp/" + mark,
        lambda: "%s/C:/%s" % (keyword(rng), mark),
        lambda: "%s/C:%s" % (keyword(rng), mark),
        lambda: "C:" + mark,
        lambda: "%s/sub/D:/%s" % (keyword(rng), mark),
        lambda: "%s/%s:stream" % (keyword(rng), mark),
    ]


def unc_members(rng, mark):
    return [
        lambda: "//server/share/" + mark,
        lambda: "//localhost/C$/" + mark,
        lambda: "%s/\\\\server\\share\\%s" % (keyword(rng), mark),
        lambda: "\\\\server\\share\\" + mark,
        lambda: "//?/C:/" + mark,
        lambda: "//./C:/" + mark,
    ]


def device_members(rng, mark):
    def device():
        name = rng.choice(DEVICES)
        return name.lower() if rng.random() < 0.3 else name

    return [
        lambda: "%s/%s/%s" % (keyword(rng), device(), mark),  # LOG/CON/...
        lambda: "%s/%s.txt/%s" % (keyword(rng), device(), mark),
        lambda: "%s/%s.%s" % (keyword(rng), device(), mark),  # LOG/NUL.MARK...
        lambda: "%s.%s" % (device(), mark),  # CON.MARK... in the destination
        lambda: "SAMPLES/%s.%s" % (device(), mark),
        lambda: "%s .%s" % (device(), mark),  # a blank before the "."
        lambda: "AUX/" + mark,
    ]


def control_members(rng, mark):
    def control():
        return rng.choice(["\x01", "\x1b", "\x7f", "\t", "\n", "\x1f", "\r"])

    return [
        lambda: "%s/%s%s" % (keyword(rng), control(), mark),
        lambda: "%s/a%sb/%s" % (keyword(rng), control(), mark),
        lambda: "%s%s" % (mark, control()),
        lambda: "SAMPLES/%s%s" % (control(), mark),
        lambda: "%s/%s\x1b[2J" % (keyword(rng), mark),
    ]


def deep_members(rng, mark):
    """Over a hundred components within the 260 characters the engine lists
    (the joined target then exceeds 259), and hundreds beyond them."""
    def within(unit, climb=""):
        room = ENGINE_NAME_MAX - len("DOWNLOAD/") - len(mark) - len(".TXT") - len(climb)
        return unit * rng.randint(room // len(unit) - 20, room // len(unit))

    def deeper(unit):
        return unit * rng.randint(100, 300)

    return [
        lambda: "%s/%s%s" % (keyword(rng), within("d/"), mark),
        lambda: "%s/%s%s" % (keyword(rng), within("sub/"), mark),
        lambda: "%s/%s%s" % (keyword(rng), "a/" * 40, "../" * 48) + mark,
        lambda: "%s/%s%s" % (keyword(rng), within("../"), mark),
        lambda: "%s/%s%s" % (keyword(rng), deeper("d/"), mark),
        lambda: "%s/%s%s" % (keyword(rng), deeper("../"), mark),
    ]


FORMS = {
    "climb": climb_members,
    "absolute": absolute_members,
    "drive": drive_members,
    "unc": unc_members,
    "device": device_members,
    "control": control_members,
    "deep": deep_members,
}


def plan_distribution(seed, index):
    """The appended members of distribution `index`: [(name, text, hostile)]."""
    rng = random.Random("%d/%d" % (seed, index))
    kind = KINDS[index % len(KINDS)]
    mark = "MARK%d_%d" % (seed, index)
    forms = FORMS[kind](rng, mark)
    chosen = rng.sample(forms, k=min(len(forms), rng.randint(1, 3)))
    members = [("SAMPLES/BEFORE%d.TXT" % index, "an ordinary member before the hostile ones", False)]
    for n, form in enumerate(chosen):
        name = form()
        if "." not in name.rsplit("/", 1)[-1] and kind not in ("control", "drive"):
            name += ".TXT"
        members.append((name, "hostile member %d of %s" % (n, mark), True))
        members.append(("%s/ORDINARY%d_%d.TXT" % (keyword(rng), index, n), "an ordinary member", False))
    members.append(("AFTER%d.TXT" % index, "an ordinary member after the hostile ones", False))
    for name, _, hostile in members:
        assert (mark in name) == hostile, name
    return kind, mark, members


def make_distribution_with(options):
    """Runs make_distribution.py with these options, in this process."""
    saved = sys.argv
    sys.argv = ["make_distribution.py"] + options
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            make_distribution.main()
    finally:
        sys.argv = saved


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--kind", action="append", choices=KINDS, help="only these kinds (repeatable)")
    parser.add_argument("--setup-exe", metavar="FILE", help="copied into every distribution")
    args = parser.parse_args()
    if args.seed < 0:
        sys.exit("make_hostile_distributions: the seed is a number of 0 or more")

    os.makedirs(args.outdir, exist_ok=True)
    manifest = []
    for index in range(args.count):
        kind, mark, members = plan_distribution(args.seed, index)
        if args.kind and kind not in args.kind:
            continue
        directory = "%02d-%s" % (index, kind)
        path = os.path.join(args.outdir, directory)
        shutil.rmtree(path, ignore_errors=True)
        options = [path]
        for name, text, _ in members:
            options += ["--extra", "%s=%s" % (name, text)]
        if args.setup_exe:
            options += ["--setup-exe", args.setup_exe]
        make_distribution_with(options)
        manifest.append({
            "directory": directory,
            "kind": kind,
            "marker": mark,
            "members": [{"name": name, "hostile": hostile} for name, _, hostile in members],
            "first_hostile": next(name for name, _, hostile in members if hostile),
            "listing_refuses": any(len(name.encode()) > ENGINE_NAME_MAX for name, _, _ in members),
        })
    with open(os.path.join(args.outdir, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump({"seed": args.seed, "count": args.count, "distributions": manifest}, f, indent=1)
    print("%s: %d distributions" % (args.outdir, len(manifest)))


if __name__ == "__main__":
    main()
