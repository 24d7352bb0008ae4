#!/bin/bash
# Hostile distributions under Wine: hostile_e2e.sh KIND
#
# tools/make_hostile_distributions.py makes the distributions of one kind
# (climb, absolute, drive, unc, device, control, deep) out of a seeded set
# (VOK_HOSTILE_SEED, default 1997; VOK_HOSTILE_COUNT, default 35: five of
# each kind). Each is installed with the setup program with the test seams,
# as install_e2e.sh does it: a destination typed, "Install", the message
# boxes read. The destination alternates between the host (Z:, below this
# case's directory) and the prefix's drive C:, so that a member that
# climbs out would land on either side. Every distribution must be refused
# before its first member:
#  (a) the box is the installation error, and the member the plan refused
#      is the archive's first hostile one: named by the box's second line
#      (when the box has one) together with the reason, by the worker's
#      trace line and by the status line; an archive with a name longer
#      than the engine lists whole fails at the listing instead; or the box
#      is the "Install" check's, naming a hostile member whose path exceeds
#      259 characters, and the worker never started;
#  (b) nothing was extracted: no destination, no engine run after the
#      listing;
#  (c) no file of the marker of this run (MARK<seed>_*, carried by every
#      hostile member's name) exists anywhere searched: the whole Wine
#      prefix (drive_c, users, the registry's folder; links such as
#      dosdevices/z: not followed), this case's directory, /tmp and $HOME
#      entirely, and every directory above this case's directory up to the
#      root three levels deep (a climb from the Z: destination lands in one
#      of them, with at most two components of its own such as
#      windows/system32 or tmp).
set -eu
kind="$1"
build="${VOK_BUILD_DIR:?}"
work="$build/e2e/hostile_$kind"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/e2e_common.sh"

seed="${VOK_HOSTILE_SEED:-1997}"
count="${VOK_HOSTILE_COUNT:-35}"
prefix="${VOK_WINEPREFIX:-$build/wineprefix}"
c_root="HOSTILE$seed"  # C:\HOSTILE<seed>\NN\VOK, the destinations on drive C:
install_error="An error occurred during install - installation aborted!"
read_docs="Do you want to read VOK's DOC-files (TROUBLE.DOC, FIRST.DOC, etc.) now?"

fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "${prefix:?}/drive_c/$c_root"
python3 "$source_dir/tools/make_hostile_distributions.py" "$work/dist" --seed "$seed" --count "$count" \
  --kind "$kind" --setup-exe "$VOK_SETUP_SEAMS_EXE" >/dev/null
x11_settings

runs=0
started=$(date +%s)
for entry in $(python3 -c 'import json, sys; print(" ".join(d["directory"] for d in json.load(open(sys.argv[1]))["distributions"]))' \
  "$work/dist/manifest.json"); do
  index=$((10#${entry%%-*}))
  setup="$work/dist/$entry"
  ui_log="$work/$entry.ui.log"
  trace_log="$work/$entry.stderr.txt"
  driver_log="$work/$entry.driver.txt"
  if [ $((index % 2)) -eq 0 ]; then
    dest="$work/dest/$entry/vok"
    d="$(winpath "$dest")"
  else
    dest="$prefix/drive_c/$c_root/$entry/VOK"
    d="C:\\$c_root\\$entry\\VOK"
  fi
  # The steps of install_e2e.sh's refused cases, the box's text printed.
  if ! "$run" "$VOK_UIDRIVER_EXE" profile-delete "Vokatel " HomePath profile-delete "Vokatel " WindowPos \
    env "VOK_UI_LOG=$(winpath "$ui_log")" start-logged "$(winpath "$setup/vok-setup.exe")" - "$(winpath "$trace_log")" \
    wait-dialog "VOK Install V3.062" set-text 307 "$d" click 1 wait-box print-box-text \
    when-box-title Information reply OK expect-focus 307 click 2 wait-exit 0 end-when \
    when-box-title Error reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0 end-when \
    </dev/null >"$driver_log" 2>&1; then
    cat "$driver_log"
    fail "$entry: the installer did not show the error and end"
  fi
  runs=$((runs + 1))
  # (b) Nothing extracted.
  [ ! -e "$dest" ] || fail "$entry: something was installed: $(cd "$dest" && find . | head -n 5)"
  # (a) The box, the trace and the status line name the first hostile member.
  python3 - "$work/dist/manifest.json" "$entry" "$driver_log" "$trace_log" "$ui_log" "$install_error" <<'EOF' || fail "$entry: the refusal"
import json, os, sys

manifest, entry, driver_log, trace_log, ui_log, install_error = sys.argv[1:7]
distribution = next(d for d in json.load(open(manifest))["distributions"] if d["directory"] == entry)

def text_of(path):  # a log written in text mode: "\n" became "\r\n", names included
    return open(path, "rb").read().decode("utf-8", "surrogateescape").replace("\r\n", "\n")

def unescape(text):  # print-box-text's escapes
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and text[i + 1] == "\\":
            out.append("\\"); i += 2
        elif text[i] == "\\" and text[i + 1] == "x":
            out.append(chr(int(text[i + 2:i + 4], 16))); i += 4
        else:
            out.append(text[i]); i += 1
    return "".join(out)

def printable(text):
    """The name as the program shows it: C0 controls as ^X, DEL as ^?."""
    return "".join("^" + chr(ord(c) + 64) if ord(c) < 0x20 else "^?" if c == "\x7f" else c for c in text)

def failed(message):
    print("FAIL: %s: %s" % (entry, message))
    sys.exit(1)

box = [line for line in text_of(driver_log).split("\n") if line.startswith("uidriver: box-text ")]
if len(box) != 1:
    failed("no box text printed")
lines = unescape(box[0][len("uidriver: box-text "):]).split("\r", 1)
too_long = " a path longer than 259 characters - please choose a shorter destination or data folder!"
if lines[0].endswith(too_long):
    # Refused by "Install" itself: a hostile member whose path does not fit,
    # named whole with its path; the worker never started.
    named = lines[0].split(" would be installed as ", 1)[0]
    if distribution["marker"] not in named or len(lines) != 1:
        failed("the path check named %r" % lines[0][:200])
    logged = lambda path: text_of(path) if os.path.exists(path) else ""
    if "get_zip_name(" in logged(trace_log) or "label 309: " in logged(ui_log):
        failed("the worker ran after the path check refused")
    print("%s: \"Install\" refused %s...: its path is too long" % (entry, named[:40]))
    sys.exit(0)
if lines[0] != install_error:
    failed("the box says %r, expected %r" % (lines[0], install_error))
trace = text_of(trace_log)
if distribution["listing_refuses"]:
    # A name the engine cannot list whole fails the listing, before any plan.
    if trace.count("get_zip_name(") != 1 or "get_zip_name() return=0" in trace or "install: member" in trace:
        failed("the listing did not fail alone: %r" % trace)
    if len(lines) != 2 or not lines[1]:
        failed("the box has no detail line")
    print("%s: the listing refused a name too long for it" % entry)
    sys.exit(0)

named = printable(distribution["first_hostile"])
lead = "install: member %s cannot be installed: " % named
at = trace.find(lead)
if at < 0:
    failed("no trace line refusing %r; the trace: %r" % (named, trace[-400:]))
reason = trace[at + len(lead):].split("\n", 1)[0]
if trace.count("get_zip_name(") != 1:  # the listing's result line, no member's run
    failed("the engine ran after the listing: %r" % trace)
ui = text_of(ui_log)
last = ui.rfind("label 309: ")  # the status line shows separators as "/"
if last < 0 or last != ui.rfind("label 309: %s\n" % named.replace("\\", "/")):
    failed("the status line shows %r, expected %r" % (ui[last:], named))
if len(lines) != 2 or lines[1] != "%s: %s" % (named, reason):
    failed("the box's detail is %r, expected %r" % (lines[1:], "%s: %s" % (named, reason)))
print("%s: refused, the box names %r: %s" % (entry, named, reason))
EOF
done
elapsed=$(($(date +%s) - started))
[ "$runs" -gt 0 ] || fail "no distribution of kind $kind"

# (c) No marker anywhere searched.
mark="*MARK${seed}_*"
found="$work/markers.txt"
{
  find "$prefix" "$work" /tmp -xdev -name "$mark" -print 2>/dev/null || true
  [ -d "${HOME:-}" ] && { find "$HOME" -xdev -name "$mark" -print 2>/dev/null || true; }
  above="$work"
  while [ "$above" != / ]; do
    above="$(dirname "$above")"
    find "$above" -xdev -maxdepth 3 -name "$mark" -print 2>/dev/null || true
  done
} | LC_ALL=C sort -u >"$found"
[ ! -s "$found" ] || fail "marker files found: $(head -n 10 "$found")"
rm -rf "${prefix:?}/drive_c/$c_root"
echo "hostile_e2e $kind: ok ($runs distributions refused, ${elapsed}s of installer runs)"
