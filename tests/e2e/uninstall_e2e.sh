#!/bin/bash
# Uninstalls under Wine: uninstall_e2e.sh CASE
#
# An installation by the setup program (with the test seams), then its
# uninstaller UNINSTAL.EXE: what stays and what goes, compared with
# snapshots of the destination's parent, the Start menu, the registry's
# uninstall keys and the user profile taken before the installation.
set -eu
case_name="$1"
build="${VOK_BUILD_DIR:?}"
work="$build/e2e/uninstall_$case_name"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/e2e_common.sh"
source "$(dirname "$0")/install_common.sh"

apps="$work/apps"
mkdir -p "$apps"
dest="$apps/VOK"
d="$(winpath "$dest")"
prefix="${VOK_WINEPREFIX:-$build/wineprefix}"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
folder="$(program_folder)"
rm -rf "$folder"

registry() { "$run" reg query "$uninstall_key" /s </dev/null 2>&1 | tr -d '\r'; }
profile() { tr -d '\r' <"$prefix/drive_c/windows/win.ini" 2>/dev/null || true; }
start_menu() { snapshot "$(dirname "$folder")"; }

# What an uninstall must give back, taken before the installation. The
# uninstall keys' parent is there on every Windows, though not in a new
# Wine prefix.
take_before() {
  # A first installation: no product entries in the profile, whatever an
  # earlier case left there (the uninstall removes them, it does not put back
  # another installation's), and win.ini written out before it is read.
  drive profile-delete "Vokatel " HomePath profile-delete "Vokatel " WindowPos >/dev/null
  for _ in $(seq 1 20); do
    profile | grep -Eq '^(HomePath|WindowPos)=' || break
    sleep 0.1
  done
  "$run" reg add "$uninstall_key" /f </dev/null >/dev/null 2>&1
  "$run" reg delete "$uninstall_key\\VOK" /f </dev/null >/dev/null 2>&1 || true  # another case's, left by a failure
  before_apps="$(snapshot "$apps")"
  before_menu="$(start_menu)"
  before_registry="$(registry)"
  before_profile="$(profile)"
}

# Wine writes win.ini from its cache a moment after the program that
# changed it has ended: each view gets two seconds to settle.
expect_as_before() {
  local what now try
  for what in apps menu registry profile; do
    local was="before_$what"
    for try in $(seq 1 20); do
      case $what in
        apps) now="$(snapshot "$apps")" ;;
        menu) now="$(start_menu)" ;;
        registry) now="$(registry)" ;;
        profile) now="$(profile)" ;;
      esac
      [ "$now" = "${!was}" ] && break
      sleep 0.1
    done
    [ "$now" = "${!was}" ] || fail "$what not as before: $(diff <(echo "${!was}") <(echo "$now") | head -n 20)"
  done
}

# The uninstaller's last step runs in a copy of its own after it ended:
# wait until its two files are gone.
wait_last_step() {  # installation directory (Unix)
  for _ in $(seq 1 200); do
    [ ! -e "$1/UNINSTAL.EXE" ] && [ ! -e "$1/UNINSTAL.DAT" ] && return
    sleep 0.1
  done
  fail "the uninstaller's own files are still in $1: $(ls "$1")"
}

# The product as it runs after an installation: its profile entries name it.
product_has_run() {  # Windows path
  drive profile-set "Vokatel " HomePath "$1" profile-set "Vokatel " WindowPos "10 10 400 300" >/dev/null
}

uninstaller() { winpath "$dest/UNINSTAL.EXE"; }
log_arg() { printf '/LOG="%s"' "$(winpath "$log")"; }

# Runs the uninstaller with its steps and the log; the log is read with Unix line ends.
uninstall_run() {  # arguments (one string), uidriver steps...
  local arguments="$1"
  shift
  drive start-with "$(uninstaller)" - "$arguments $(log_arg)" "$@"
}

# The last message's text, each line on its own, as print-box-text wrote it.
last_box_lines() {  # uidriver output
  sed -n 's/^uidriver: box-text //p' <<<"$1" | python3 -c '
import re, sys
for text in sys.stdin.read().splitlines():
    text = re.sub(r"\\\\|\\x([0-9A-F]{2})", lambda m: "\\" if m.group(1) is None else chr(int(m.group(1), 16)), text)
    print("\n".join(re.split(r"\r\n|\r|\n", text)))'
}

confirm_en="Remove VOK from $d and from the start menu?"
removed_en="VOK was removed."

case "$case_name" in
  install_then_uninstall)
    # Installed, run (its profile entries written), uninstalled through its
    # dialog boxes: the destination's parent, the Start menu, the uninstall
    # keys and the profile are as they were before.
    distribution
    take_before
    very_silent 0 "/DIR=\"$d\""
    [ "$(find "$folder" -name '*.LNK' | wc -l)" -eq 12 ] || fail "shortcuts: $(ls "$folder" 2>&1)"
    product_has_run "$d"
    out="$(uninstall_run "" wait-box expect-box-line 1 "$confirm_en" expect-box-buttons "Yes|No" reply Yes \
      wait-box expect-box-text "$removed_en" reply OK wait-exit 0)" || fail "uidriver: $out"
    wait_last_step "$dest"
    expect_as_before
    sed -i 's/\r$//' "$log"
    log_has "question: Remove VOK from $d"
    log_has "removed: $d\\VOK.EXE"
    log_has "registration: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VOK removed"
    log_has "profile: HomePath and WindowPos removed"
    log_has "uninstall, last step for $d"
    log_has "removed: $d\\UNINSTAL.EXE"
    log_has "outcome: exit code 0"
    ;;
  changed_and_own_files)
    # A file changed after the installation and the user's own files in
    # the data folders stay, and the last message names each with its
    # reason; everything else goes.
    distribution
    very_silent 0 "/DIR=\"$d\""
    printf 'my notes\r\n' >>"$dest/README.TXT"
    printf 'my session\r\n' >"$dest/LOG/SESSION.LOG"
    printf 'downloaded' >"$dest/DOWNLOAD/FILE.BIN"
    printf "say 'mine'\r\n" >"$dest/SCRIPT/MINE.VRX"
    out="$(uninstall_run "" wait-box reply Yes wait-box expect-box-line 1 "VOK was removed. These files and folders were left:" \
      print-box-text reply OK wait-exit 0)" || fail "uidriver: $out"
    wait_last_step "$dest"
    diff -u <(printf '%s\n' "$d\\README.TXT: changed since the installation" \
      "$d\\DOWNLOAD\\FILE.BIN: not installed by VOK Setup" "$d\\LOG\\SESSION.LOG: not installed by VOK Setup" \
      "$d\\SCRIPT\\MINE.VRX: not installed by VOK Setup" | LC_ALL=C sort) \
      <(last_box_lines "$out" | tail -n +2 | LC_ALL=C sort) || fail "the last message's list (- expected, + shown)"
    expect_tree "$dest" <<'EOF'
DOWNLOAD/
DOWNLOAD/FILE.BIN
LOG/
LOG/SESSION.LOG
README.TXT
SCRIPT/
SCRIPT/MINE.VRX
EOF
    [ ! -e "$folder" ] || fail "the Start-menu folder is left: $(ls "$folder")"
    ;;
  upgrade_restore)
    # An upgrade in place whose overwrite questions were answered Yes
    # (backups of the option files made), then uninstalled with Yes to
    # putting them back: the earlier installation's own data files are as
    # they were, the option files hold their earlier bytes again, and what
    # the installation alone made is gone.
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    old="$work/old"
    o="$(winpath "$old")"
    dest="$old"
    before="$(snapshot "$old")"
    very_silent 0 "/DIR=\"$o\" /EXISTING=\"$o\" /OVERWRITEOPTIONS=yes"
    [ -f "$old/OPTIONS/STANDARD.0PA" ] || fail "no backup was made"
    out="$(uninstall_run "" wait-box expect-box-line 1 "Remove VOK from $o and from the start menu?" reply Yes \
      wait-box expect-box-line 1 "The installation replaced option files and kept backups of them (STANDARD.0PA ...)." \
      reply Yes wait-box print-box-text reply OK wait-exit 0)" || fail "uidriver: $out"
    wait_last_step "$old"
    # Every file of the earlier installation still there holds its earlier
    # bytes, except the product files the installation wrote over.
    for file in OPTIONS/STANDARD.VPA SCRIPT/MYLOGIN.VRX SCRIPT/MINE/NIGHTLY.VRX LOG/SESSION.LOG DIALDIR \
      OPTIONS/STANDARD.VTR; do
      grep -qF "$(cd "$old" && sha256sum "./$file")" <<<"$before" || fail "$file is not as before the installation"
    done
    expect_content "$old/SCRIPT/VOKEVENT.VRX" "/* earlier events */" "say 'mine'"
    [ -z "$(find "$old" -iname '*.0??')" ] || fail "backups are left: $(find "$old" -iname '*.0??')"
    for made in README.TXT WELCOME.TXT HAYES.INI LOGO.BMP FIRST.DOC TARNWIN.DLL SCRIPT/DEMOS/HELLO.VRX; do
      [ ! -e "$old/$made" ] || fail "$made, made by the installation, is left"
    done
    grep -qxF "$o\\VOK.EXE: there before the installation" <(last_box_lines "$out") ||
      fail "the last message does not name VOK.EXE: $(last_box_lines "$out")"
    ;;
  interrupted)
    # An interactive installation cancelled during its extraction leaves
    # its uninstaller and registration; the uninstall removes every member
    # it extracted.
    distribution --members 250 --size-mb 20
    take_before
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-line "$(winpath "$ui_log")" "label 309: SAMPLES/DATA/FILE0020.DAT" click 2 \
      wait-box expect-box-text "Installation aborted - VOK wasn't installed successfully!" reply OK wait-exit 0
    [ -f "$dest/UNINSTAL.EXE" ] && [ -f "$dest/UNINSTAL.DAT" ] || fail "no uninstaller: $(ls "$dest")"
    "$run" reg query "$uninstall_key\\VOK" /v InstallLocation </dev/null | tr -d '\r' | grep -qF "$d" ||
      fail "not registered"
    extracted=$(find "$dest" -name 'FILE*.DAT' | wc -l)
    [ "$extracted" -ge 20 ] || fail "$extracted members extracted"
    ! grep -q $'\tmenu\t' "$dest/UNINSTAL.DAT" || fail "the record names a Start-menu folder the run never reached"
    uninstall_run "/VERYSILENT" wait-exit 0 >/dev/null || fail "the uninstall failed"
    wait_last_step "$dest"
    expect_as_before
    ;;
  registration)
    # Every value of the key; a second installation elsewhere takes the key
    # over, and uninstalling the first leaves it (and the second's
    # shortcuts) alone.
    distribution
    very_silent 0 "/DIR=\"$d\""
    query="$("$run" reg query "$uninstall_key\\VOK" </dev/null | tr -d '\r')"
    value() { sed -n "s/^ *$1 *\\(REG_[A-Z]*\\) *\\(.*\\)$/\\1 \\2/p" <<<"$query"; }
    bytes=$(( $(find "$dest" -type f ! -name UNINSTAL.DAT -printf '%s\n' | paste -sd+) + \
      $(find "$folder" -name '*.LNK' -printf '%s\n' | paste -sd+) ))
    expected_values=(
      "DisplayName|REG_SZ VOK for Windows NT"
      "DisplayVersion|REG_SZ 3.062"
      "Publisher|REG_SZ Vokatel"
      "InstallLocation|REG_SZ $d"
      "DisplayIcon|REG_SZ $d\\VOK.EXE"
      "UninstallString|REG_SZ \"$d\\UNINSTAL.EXE\""
      "QuietUninstallString|REG_SZ \"$d\\UNINSTAL.EXE\" /VERYSILENT"
      "EstimatedSize|REG_DWORD $(printf '0x%x' $(((bytes + 1023) / 1024)))"
      "InstallDate|REG_SZ $(date +%Y%m%d)"
      "NoModify|REG_DWORD 0x1"
      "NoRepair|REG_DWORD 0x1")
    for pair in "${expected_values[@]}"; do
      [ "$(value "${pair%%|*}")" = "${pair#*|}" ] || fail "${pair%%|*}: \"$(value "${pair%%|*}")\", expected \"${pair#*|}\""
    done
    dest2="$apps/VOK2"
    d2="$(winpath "$dest2")"
    very_silent 0 "/DIR=\"$d2\""
    "$run" reg query "$uninstall_key\\VOK" /v InstallLocation </dev/null | tr -d '\r' | grep -qE "REG_SZ +${d2//\\/\\\\}$" ||
      fail "the key does not name the later installation"
    uninstall_run "/VERYSILENT" wait-exit 0 >/dev/null || fail "the uninstall of the first failed"
    wait_last_step "$dest"
    "$run" reg query "$uninstall_key\\VOK" /v InstallLocation </dev/null | tr -d '\r' | grep -qF "$d2" ||
      fail "the later installation's key went with the first"
    [ "$(find "$folder" -name '*.LNK' | wc -l)" -eq 12 ] || fail "the later installation's shortcuts went"
    drive start-with "$(winpath "$dest2/UNINSTAL.EXE")" - "/VERYSILENT" wait-exit 0 >/dev/null ||
      fail "the uninstall of the later one failed"
    wait_last_step "$dest2"
    ! "$run" reg query "$uninstall_key\\VOK" </dev/null >/dev/null 2>&1 || fail "the key is left"
    [ ! -e "$folder" ] || fail "the Start-menu folder is left"
    ;;
  quiet_uninstall)
    # The registered QuietUninstallString, run as a script would: no
    # window, exit code 0, everything gone.
    distribution
    take_before
    very_silent 0 "/DIR=\"$d\""
    quiet="$("$run" reg query "$uninstall_key\\VOK" /v QuietUninstallString </dev/null | tr -d '\r' |
      sed -n 's/^ *QuietUninstallString *REG_SZ *//p')"
    [[ "$quiet" =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString: $quiet"
    drive start-with "${BASH_REMATCH[1]}" - "${BASH_REMATCH[2]}" expect-windows 0 wait-exit 0 >/dev/null ||
      fail "the quiet uninstall did not end with 0"
    wait_last_step "$dest"
    expect_as_before
    ;;
  cancelled_german)
    # The question in the installation's language; No leaves everything.
    distribution --language de
    very_silent 0 "/DIR=\"$d\""
    before="$(snapshot "$apps")"
    uninstall_run "" wait-box expect-box-line 1 "VOK aus $d und aus dem Startmenü entfernen?" reply No \
      wait-exit 5 >/dev/null || fail "the uninstall did not end with 5"
    [ "$(snapshot "$apps")" = "$before" ] || fail "a cancelled uninstall changed the installation"
    sed -i 's/\r$//' "$log"
    log_has "-> No"
    log_has "outcome: exit code 5"
    ;;
  damaged_record)
    # A record damaged after the installation is refused: nothing is
    # removed, the log and the exit code say why.
    distribution
    very_silent 0 "/DIR=\"$d\""
    python3 - "$dest/UNINSTAL.DAT" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.index(b"VOK.EXE")
data[at] = ord("W")
open(sys.argv[1], "wb").write(data)
EOF
    before="$(snapshot "$apps")"
    uninstall_run "/VERYSILENT" wait-exit 4 >/dev/null || fail "the uninstall did not end with 4"
    [ "$(snapshot "$apps")" = "$before" ] || fail "something was removed"
    sed -i 's/\r$//' "$log"
    log_has "UNINSTAL.DAT, line "
    log_has ": the line is damaged"
    log_has "message (error): VOK cannot be removed: the record of its installation cannot be used - nothing was removed."
    log_has "outcome: exit code 4"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "uninstall_e2e $case_name: ok"
