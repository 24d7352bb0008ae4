#!/bin/bash
# Whole installations of the setup program under Wine: install_e2e.sh CASE
#
# Each case makes a demo distribution (tools/make_distribution.py) with
# vok-setup.exe in a fresh directory of the build tree, and, for upgrades,
# an earlier installation (tools/make_earlier_installation.py); it drives
# the dialog with uidriver.exe through the installation and then looks at
# what was installed. The program is the setup program with the test seams
# (vok-setup-seams.exe, copied in as vok-setup.exe), run with VOK_UI_LOG set,
# so that the layer's log
# holds every status-line text ("label 309: ...") and progress position
# ("progress: N") in order, and with its standard error in a file, which
# gets the worker's trace lines.
set -eu
case_name="$1"
build="${VOK_BUILD_DIR:?}"
work="$build/e2e/install_$case_name"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/e2e_common.sh"

ui_log="$work/ui.log"
trace_log="$work/stderr.txt"
dest="$work/vok"

distribution() {  # make_distribution.py options...
  python3 "$source_dir/tools/make_distribution.py" "$work/setup" --setup-exe "$VOK_SETUP_SEAMS_EXE" "$@" >/dev/null
}

earlier() {  # directory make_earlier_installation.py options...
  local dir="$1"
  shift
  python3 "$source_dir/tools/make_earlier_installation.py" "$dir" "$@" >/dev/null
}

lower() { tr '[:upper:]' '[:lower:]'; }

# The steps that start the program with both logs, without a saved window
# position or home path (a first installation) unless a case sets them.
# Runs the installer's steps; the logs are then read with Unix line ends.
install_run() {  # uidriver steps...
  : >"$ui_log"
  drive "$@"
  sed -i 's/\r$//' "$ui_log" "$trace_log"
}

first_run=(profile-delete "Vokatel " HomePath profile-delete "Vokatel " WindowPos)
# An earlier installation in $work/old: the profile points at it.
upgrade_run=(profile-set "Vokatel " WindowPos "10 10 400 300" profile-set "Vokatel " HomePath "$(winpath "$work/old")")
start_logged=(env "VOK_UI_LOG=$(winpath "$ui_log")" start-logged "$(exe)" - "$(winpath "$trace_log")")

fail() {
  echo "FAIL: $*"
  exit 1
}

# Every file and directory below $1, relative, directories with a "/".
tree_of() {
  (cd "$1" && find . -mindepth 1 \( -type d -printf '%P/\n' -o -type f -printf '%P\n' \)) | LC_ALL=C sort -f
}

expect_tree() {  # directory, expected listing on standard input
  local got
  got="$(tree_of "$1")"
  diff -u <(cat) <(printf '%s\n' "$got") || fail "files below $1 differ (- expected, + found)"
}

same_file() {  # installed-file archive-member | setup-file
  set -- "$(any_case "$1")" "$2"
  [ -f "$1" ] || fail "$1 missing"
  if [ -f "$2" ]; then
    cmp -s "$1" "$2" || fail "$1 differs from $2"
  else
    python3 - "$work/setup/$archive" "$2" "$1" <<'EOF' || fail "$1 is not member $2"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    sys.exit(0 if z.read(sys.argv[2]) == open(sys.argv[3], "rb").read() else 1)
EOF
  fi
}

has_line() {  # file line
  grep -qxF -- "$2" <(tr -d '\r' <"$1") || fail "$1 has no line \"$2\""
}

# The fresh installation of the sample product below $dest, as the sample
# archive places it: data-folder members in their folders (KEEPDIR.TMP
# placeholders removed again by the clean-up), every other member in the
# destination itself, path dropped, then documents and libraries.
expect_sample_product() {
  expect_tree "$dest" <<'EOF'
CARDS.DOC
DOWNLOAD/
FIRST.DOC
HAYES.INI
HISTORY.DOC
LOG/
LOGO.BMP
OPTIONS/
OPTIONS/STANDARD.TRF
OPTIONS/STANDARD.VOK
OPTIONS/STANDARD.VPA
OPTIONS/STANDARD.VTB
ORDERING.DOC
OVERVIEW.DOC
QUENTARO.DLL
README.TXT
SCRIPT/
SCRIPT/DEMOS/
SCRIPT/DEMOS/HELLO.VRX
SCRIPT/SENDFAX.VRX
SCRIPT/VOKEVENT.VRX
TARNOS2.DLL
TARNWIN.DLL
TOOLKIT.DOC
TROUBLE.DOC
UPLOAD/
VOK.EXE
VOKSCR.EXE
WELCOME.TXT
EOF
  for pair in VOK.EXE:VOK.EXE HAYES.INI:SAMPLES/MODEMS/HAYES.INI SCRIPT/DEMOS/HELLO.VRX:SCRIPT/DEMOS/HELLO.VRX \
    OPTIONS/STANDARD.VOK:OPTIONS/STANDARD.VOK FIRST.DOC:"$work/setup/FIRST.DOC" \
    TARNWIN.DLL:"$work/setup/TARNWIN.DLL"; do
    same_file "$dest/${pair%%:*}" "${pair#*:}"
  done
}

# The status line over a complete run: each member's name, then the steps.
# The Start-menu step's own text is left out: that step is not this
# program's worker.
expect_status_sequence() {  # language: en|de|fr
  local paths cleanup done_text
  case "$1" in
    en) paths="Updating path information" cleanup="Searching and deleting old files" done_text="Installation complete" ;;
    de) paths="Aktualisieren der Pfadinformationen" cleanup="Suchen und Löschen nicht mehr benötigter Dateien"
        done_text="Installation abgeschlossen" ;;
    fr) paths="Mise à jour des informations de chemin" cleanup="Recherche et suppression des anciens fichiers"
        done_text="Installation terminée" ;;
  esac
  local folder_en="Creating VOK folder" folder_de="VOK-Ordner wird erstellt" folder_fr="Création du dossier VOK"
  diff -u <(python3 - "$work/setup/$archive" <<'EOF'
import sys, zipfile
for name in zipfile.ZipFile(sys.argv[1]).namelist():
    print("label 309: " + name)
EOF
  printf 'label 309: %s\n' "$paths" "$cleanup" "$done_text") \
    <(grep '^label 309: ' "$ui_log" | grep -vxF -e "label 309: $folder_en" -e "label 309: $folder_de" \
      -e "label 309: $folder_fr") || fail "status line sequence (- expected, + shown)"
}

# Progress: never backwards, 100 after the last member and once more after
# the copies, nothing above 100.
expect_progress_to_100() {
  python3 - "$ui_log" <<'EOF' || fail "progress sequence: $(grep -c progress "$ui_log") positions"
import sys
values = [int(l.split()[1]) for l in open(sys.argv[1], encoding="utf-8") if l.startswith("progress: ")]
ok = values == sorted(values) and values[-2:] == [100, 100] and max(values) == 100
sys.exit(0 if ok else 1)
EOF
}

# One trace line pair per member after the listing's, every result 0.
expect_trace_lines() {
  local members
  members=$(python3 -c 'import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))' "$work/setup/$archive")
  [ "$(grep -c '^get_zip_name() return=0$' "$trace_log")" -eq $((members + 1)) ] ||
    fail "trace: $(grep -c '^get_zip_name() return=' "$trace_log") results, expected $((members + 1)) zeros"
  [ "$(grep -c '^get_zip_name(.\+)$' "$trace_log")" -eq "$members" ] || fail "trace: member lines"
  has_line "$trace_log" "get_zip_name(SAMPLES/MODEMS/HAYES.INI)"
}

# The file of that name in any letter case: a copy to a new option file
# name ("options\standard.vok") meets an existing STANDARD.VOK under Wine,
# or makes the file with the name as written.
any_case() {  # path
  local found
  found="$(find "$(dirname "$1")" -maxdepth 1 -iname "$(basename "$1")" 2>/dev/null | head -n 1)"
  printf '%s' "${found:-$1}"
}

# The file's lines (without line ends) are exactly these.
expect_content() {  # file lines...
  local file
  file="$(any_case "$1")"
  shift
  [ -f "$file" ] || fail "$file missing"
  diff -u <(printf '%s\n' "$@") <(tr -d '\r' <"$file") || fail "$file differs (- expected, + found)"
}

# None of the names is in the directory, in any letter case.
expect_absent() {  # directory names...
  local dir="$1"
  shift
  for name in "$@"; do
    [ -z "$(find "$dir" -maxdepth 1 -iname "$name" 2>/dev/null)" ] || fail "$dir/$name is there"
  done
}

expect_paths_rewritten() {  # options file, then "Key=value" lines expected in it
  local file="$1"
  shift
  for line in "$@"; do has_line "$file" "$line"; done
}

all_done=("All files processed - installation complete (VOK was added to your start menu)")
read_docs="Do you want to read VOK's DOC-files (TROUBLE.DOC, FIRST.DOC, etc.) now?"
backups="All intentionally overwritten files were backed up in the same directory!"
archive=INSTALL.FIL

x11_settings

# A whole first installation in a language: the destination typed, the data
# folders derived below it, "Install", the final message with the bar full,
# the documentation question answered No (or $6). The message boxes' buttons
# are labelled in the system's language, not the run's.
fresh_install() {  # language caption all-done-text read-docs-text install-button [answer]
  local language="$1" caption="$2" done_text="$3" docs_text="$4" install="$5"
  local d
  d="$(winpath "$dest")"
  install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "$caption" expect-text 1 "$install" \
    set-text 307 "$d" expect-text 310 "$d\\LOG" expect-text 311 "$d\\OPTIONS" expect-text 312 "$d\\SCRIPT" \
    expect-text 318 "$d\\UPLOAD" expect-text 319 "$d\\DOWNLOAD" \
    click 1 wait-box expect-box-text "$done_text" expect-bar 308 20 reply OK \
    wait-box expect-box-text "$docs_text" reply "${6:-No}" "${after_docs[@]}" wait-exit 0
  expect_sample_product
  expect_status_sequence "$language"
  expect_progress_to_100
  expect_paths_rewritten "$dest/OPTIONS/STANDARD.VPA" 'VPA3.06' 'DownloadPath="DOWNLOAD"' 'UploadPath="UPLOAD"' \
    'CapturePath="LOG"' 'ScriptPath="SCRIPT"' 'OptsPath="OPTIONS"' 'Emulation="VT100"'
}

after_docs=()

error_text="An error occurred during install - installation aborted!"
files_kept="These files were left unchanged, because no backup of them could be made:"

# A drive S: of the given size (a tmpfs of its own, removed when the case
# ends), so that a full disk is a real one. Mounting needs root, or sudo
# without a password.
small_drive() {  # size, e.g. 1m
  small="$work/small"
  mkdir -p "$small"
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo -n)
  "${as_root[@]}" mount -t tmpfs -o "size=$1,mode=0777" tmpfs "$small" ||
    fail "cannot mount a tmpfs for drive S: (needs root or sudo)"
  trap '"${as_root[@]}" umount "$small" 2>/dev/null || true; rm -f "$prefix_dir/dosdevices/s:"' EXIT
  prefix_dir="${VOK_WINEPREFIX:-$build/wineprefix}"
  drive >/dev/null  # the prefix exists
  ln -sfn "$small" "$prefix_dir/dosdevices/s:"
}

# Nothing on the drive but what the case put there before the run.
expect_drive_unchanged() {  # listing taken before
  [ "$(cd "$small" && find . | LC_ALL=C sort)" = "$1" ] || fail "files were written on S: $(cd "$small" && find . -newer "$work/before-run")"
}

# The Wine prefix's drive C: and the host directory of this case, where a
# refused or steered installation must have left no marker.
drive_c="${VOK_WINEPREFIX:-$build/wineprefix}/drive_c"

# Every file of that name on drive C: and below this case's directory
# (the Z: drive side of it), one per line, sorted.
markers_found() {  # name pattern
  find "$drive_c" "$work" -iname "$1" 2>/dev/null | LC_ALL=C sort
}

expect_no_marker() {  # name pattern
  local found
  found="$(markers_found "$1")"
  [ -z "$found" ] || fail "marker written: $found"
}

# dest <- a directory below $work whose Windows path has exactly N
# characters (components of at most 41, as a Unix file system takes them).
long_dest() {  # N
  local path="$work/" win left
  while :; do
    win="$(winpath "$path")"
    left=$(($1 - ${#win}))
    if [ $left -le 50 ]; then
      path+="$(printf '%*s' "$left" '' | tr ' ' d)"
      break
    fi
    path+="$(printf '%*s' 40 '' | tr ' ' d)/"
  done
  dest="$path"
  win="$(winpath "$dest")"
  [ "${#win}" -eq "$1" ] || fail "long_dest $1: ${#win} characters"
}

not_ansi="The path contains characters that this system's code page lacks - VOK cannot be installed there. Please choose a path without them!"
not_absolute=" is not a complete path - please give a drive and directory (C:\\VOK) or a network share (\\\\server\\share\\VOK)!"

case "$case_name" in
  fresh)
    distribution
    fresh_install en "VOK Install V3.062" "${all_done[0]}" "$read_docs" Install
    expect_trace_lines
    ;;
  german)
    distribution --language de
    archive=INSTALLD.FIL
    fresh_install de "VOK Installation V3.062" "Installation erfolgreich beendet (VOK-Eintrag wurde im Startmenü erzeugt)" \
      "Informationsdateien (TROUBLE.DOC, FIRST.DOC, etc.) jetzt anzeigen?" Installieren
    ;;
  french)
    distribution --language fr
    archive=INSTALLF.FIL
    fresh_install fr "Installation de VOK V3.062" \
      "Tous les fichiers ont été traités - installation terminée (VOK a été ajouté au menu démarrage)" \
      "Voulez-vous lire maintenant les fichiers DOC de VOK (TROUBLE.DOC, FIRST.DOC, etc.)?" Installer
    ;;
  docs_yes)
    # Yes to the documentation: the viewer opens what it can; the program
    # ends when its last window closes (at once when none opened).
    # The seven documents open, FIRST.DOC on top; the dialog and the program
    # stay until the last window is closed.
    distribution
    after_docs=(wait-window ShowTextWindow FIRST.DOC wait-windows 8)
    for name in FIRST.DOC OVERVIEW.DOC ORDERING.DOC CARDS.DOC TROUBLE.DOC HISTORY.DOC; do
      after_docs+=(wait-window ShowTextWindow "$name" close-window)
    done
    after_docs+=(wait-windows 2 wait-window ShowTextWindow TOOLKIT.DOC close-window)
    fresh_install en "VOK Install V3.062" "${all_done[0]}" "$read_docs" Install Yes
    ;;
  wildcard_names)
    # Members whose names hold wildcard characters are extracted as
    # themselves and only themselves: "a[1].txt" is not "a1.txt", "[ab].txt"
    # takes neither "a.txt" nor "b.txt" along.
    distribution --extra "a[1].txt=bracket" --extra "a1.txt=plain" --extra "b.txt=b" --extra "[ab].txt=set" \
      --extra "LOG/a.txt=in the log"
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-text "${all_done[0]}" reply OK wait-box reply No wait-exit 0
    for pair in "a[1].txt:bracket" "a1.txt:plain" "b.txt:b" "[ab].txt:set" "LOG/a.txt:in the log"; do
      [ "$(cat "$dest/${pair%%:*}")" = "${pair#*:}" ] || fail "${pair%%:*}: $(cat "$dest/${pair%%:*}" 2>&1)"
    done
    [ ! -e "$dest/a.txt" ] || fail "LOG/a.txt was also extracted into the destination"
    ;;
  unusable_name)
    # A member whose name Windows refuses ("*" in "*.txt") is found before
    # anything is extracted: MSG_INSTALL_ERROR and nothing installed.
    distribution --extra "*.txt=star"
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-title Error \
      expect-box-line 1 "$error_text" expect-box-line 2 "*.txt: the file system does not accept the name" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    [ ! -e "$dest" ] || fail "something was installed: $(tree_of "$dest" | head -n 3)"
    has_line "$trace_log" "install: member *.txt cannot be installed: the file system does not accept the name"
    ;;
  upgrade_keyed)
    # An earlier beta (2.60, keyed STANDARD.VPA, log folder LOGS) upgraded
    # into a new destination: the beta question, folders derived from the
    # earlier ones, options, scripts and phone book carried over with their
    # old names renamed (below 2.90), the earlier options file's paths made
    # relative to the new destination, obsolete samples removed.
    distribution
    earlier "$work/old" --layout keyed --version 2.60
    o="$(winpath "$work/old" | lower)" d="$(winpath "$dest")"
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" expect-check 300 1 \
      expect-text 302 "$o" expect-text 307 "$o" set-text 307 "$d" \
      expect-text 310 "$d\\LOGS" expect-text 311 "$d\\OPTIONS" expect-text 312 "$d\\SCRIPT" \
      expect-text 318 "$d\\UPLOAD" expect-text 319 "$d\\DOWNLOAD" \
      expect-enabled 303 1 expect-enabled 304 1 expect-enabled 305 1 \
      click 1 wait-box reply Yes \
      wait-box expect-box-text "${all_done[0]}" reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0
    expect_content "$dest/OPTIONS/STANDARD.VOK" "earlier main options 2.60" 'Baud="9600"'
    expect_content "$dest/OPTIONS/STANDARD.TRF" "earlier charges 2.60"
    expect_content "$dest/OPTIONS/standard.vky" "earlier keys 2.60"
    expect_content "$dest/OPTIONS/STANDARD.VTB" "earlier toolbar 2.60"
    expect_content "$dest/OPTIONS/STANDARD.VTR" "earlier transfer options 2.60"
    expect_content "$dest/SCRIPT/VOKEVENT.VRX" "/* earlier events */" "say 'mine'"
    expect_content "$dest/SCRIPT/MINE/NIGHTLY.VRX" "/* nightly poll */" "say 'poll'"
    expect_content "$dest/DIALDIR" "earlier phone book 2.60" "Home;0123456"
    expect_absent "$dest/OPTIONS" STANDARD VOK.KEY VOKPHONE.FEE VOKTOOL.BAR
    expect_absent "$dest/SCRIPT" VOKEVENT.CMD
    expect_absent "$dest/SCRIPT/SCRDEMOS" MISC
    expect_absent "$dest" LOG
    [ -d "$dest/LOGS" ] || fail "no log folder LOGS"
    expect_paths_rewritten "$dest/OPTIONS/STANDARD.VPA" 'VPA2.60' 'DownloadPath="DOWNLOAD"' 'CapturePath="LOGS"' \
      'ScriptPath="SCRIPT"' 'OptsPath="OPTIONS"' 'Emulation="ANSI"'
    ;;
  upgrade_numbered)
    # An earlier 2.10 (VOKPATH.DAT, numbered lines, its log folder outside
    # the installation): no beta question, the log folder kept where it is,
    # VOKPATH.DAT carried over as STANDARD.VPA and rewritten line by line.
    logs="$work/elsewhere/logs"
    mkdir -p "$logs"
    distribution
    earlier "$work/old" --layout numbered --version 2.10 --capture "$(winpath "$logs")"
    o="$(winpath "$work/old" | lower)" d="$(winpath "$dest")"
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      expect-text 302 "$o" set-text 307 "$d" \
      expect-text 310 "$(winpath "$logs")" expect-text 311 "$d\\OPTIONS" expect-text 312 "$d\\SCRIPT" \
      click 1 wait-box expect-box-text "${all_done[0]}" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    expect_content "$dest/OPTIONS/STANDARD.VPA" "VOK2.10" "DOWNLOAD" "Colours=7" "UPLOAD" "Beep=1" \
      "$(winpath "$logs")" "SCRIPT" "OPTIONS" "Port=COM1" ""
    expect_content "$dest/OPTIONS/STANDARD.VOK" "earlier main options 2.10" 'Baud="9600"'
    expect_content "$dest/SCRIPT/VOKEVENT.VRX" "/* earlier events */" "say 'mine'"
    expect_content "$dest/DIALDIR" "earlier phone book 2.10" "Home;0123456"
    [ -f "$logs/KEEPDIR.TMP" ] || fail "LOG/KEEPDIR.TMP not in the log folder $logs"
    ;;
  upgrade_290)
    # Version 2.90 (still a beta): carried over without renames; the
    # old-named files are then obsolete and removed.
    distribution
    earlier "$work/old" --layout keyed --version 2.90
    d="$(winpath "$dest")"
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box reply Yes \
      wait-box expect-box-text "${all_done[0]}" reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0
    same_file "$dest/OPTIONS/STANDARD.VOK" OPTIONS/STANDARD.VOK
    same_file "$dest/SCRIPT/VOKEVENT.VRX" SCRIPT/VOKEVENT.VRX
    expect_absent "$dest/OPTIONS" standard.vky STANDARD VOK.KEY
    expect_content "$dest/OPTIONS/STANDARD.VTR" "earlier transfer options 2.90"
    ;;
  upgrade_in_place_yes|upgrade_in_place_no)
    # Installed over an earlier 3.00 in its own directory: nothing to carry
    # over (boxes 303-305 disabled); the engine asks once for all option
    # files and once for VOKEVENT.VRX (which "Install" made from
    # VOKEVENT.CMD). Yes keeps backups (STANDARD.0PA, VOKEVENT.0RX) and
    # reports them; No leaves the earlier files.
    answer=Yes
    [ "$case_name" = upgrade_in_place_no ] && answer=No
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    o="$(winpath "$work/old" | lower)"
    backup_steps=()
    [ $answer = Yes ] && backup_steps=(wait-box expect-box-text "$backups" reply OK)
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" expect-text 307 "$o" \
      expect-enabled 303 0 expect-enabled 304 0 expect-enabled 305 0 click 1 \
      wait-box expect-box-text "Overwrite existing option files with VOK's installation defaults (all VOK settings will be lost)?" \
      reply $answer \
      wait-box expect-box-text "Overwrite $o\\SCRIPT\\VOKEVENT.VRX with VOK's installation defaults?" reply $answer \
      wait-box expect-box-text "${all_done[0]}" reply OK "${backup_steps[@]}" \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    old="$work/old"
    if [ $answer = Yes ]; then
      expect_content "$old/OPTIONS/STANDARD.0PA" "VPA3.00" "[Paths]" 'DownloadPath="DOWNLOAD"' 'UploadPath="UPLOAD"' \
        'CapturePath="LOGS"' 'ScriptPath="SCRIPT"' 'OptsPath="OPTIONS"' "[Terminal]" 'Emulation="ANSI"' 'Columns="132"'
      expect_content "$old/SCRIPT/VOKEVENT.0RX" "/* earlier events */" "say 'mine'"
      same_file "$old/SCRIPT/VOKEVENT.VRX" SCRIPT/VOKEVENT.VRX
      same_file "$old/OPTIONS/STANDARD.TRF" OPTIONS/STANDARD.TRF
      expect_paths_rewritten "$old/OPTIONS/STANDARD.VPA" 'VPA3.06' 'CapturePath="LOGS"' 'Emulation="VT100"'
    else
      expect_absent "$old/OPTIONS" STANDARD.0PA STANDARD.0OK
      expect_absent "$old/SCRIPT" VOKEVENT.0RX
      expect_content "$old/SCRIPT/VOKEVENT.VRX" "/* earlier events */" "say 'mine'"
      expect_content "$old/OPTIONS/STANDARD.TRF" "earlier charges 3.00"
      expect_paths_rewritten "$old/OPTIONS/STANDARD.VPA" 'VPA3.00' 'CapturePath="LOGS"' 'Emulation="ANSI"'
    fi
    same_file "$old/VOK.EXE" VOK.EXE
    expect_absent "$old" VIEWPIC1.EXE PROTO_B.DLL
    ;;
  damaged_member)
    # The fifteenth member's data is spoiled: the fourteen before it stay,
    # the damaged one's new file is removed again, the one after it is not
    # extracted, no copies, no clean-up. The box names the member and the
    # engine's own reason; the status line keeps the member.
    distribution --damage SAMPLES/WELCOME.TXT
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-title Error expect-box-line 1 "$error_text" \
      expect-box-line-has 2 "SAMPLES/WELCOME.TXT: error:  invalid compressed (deflated) data for" \
      expect-text 309 "SAMPLES/WELCOME.TXT" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    [ ! -e "$dest/WELCOME.TXT" ] || fail "the failed member's file is left: $(wc -c <"$dest/WELCOME.TXT") bytes"
    expect_tree "$dest" <<'EOF'
DOWNLOAD/
DOWNLOAD/KEEPDIR.TMP
LOG/
LOG/KEEPDIR.TMP
LOGO.BMP
OPTIONS/
OPTIONS/STANDARD.TRF
OPTIONS/STANDARD.VOK
OPTIONS/STANDARD.VPA
OPTIONS/STANDARD.VTB
README.TXT
SCRIPT/
SCRIPT/DEMOS/
SCRIPT/DEMOS/HELLO.VRX
SCRIPT/SENDFAX.VRX
SCRIPT/VOKEVENT.VRX
UPLOAD/
UPLOAD/KEEPDIR.TMP
VOK.EXE
VOKSCR.EXE
EOF
    same_file "$dest/OPTIONS/STANDARD.VPA" OPTIONS/STANDARD.VPA  # not rewritten
    [ "$(grep -c '^get_zip_name() return=0$' "$trace_log")" -eq 15 ] || fail "trace: 15 zero results expected"
    grep -q '^get_zip_name() return=[1-9]' "$trace_log" || fail "trace: no failed result"
    ! grep -q '^label 309: Updating' "$ui_log" || fail "the completion steps ran"
    ;;
  cancel_during)
    # "Cancel" while the members are extracted: the member being extracted
    # is finished, the ones before stay, nothing else happens, and the
    # program ends after MSG_ABORTED without the documentation question.
    distribution --members 250 --size-mb 20
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-line "$(winpath "$ui_log")" "label 309: SAMPLES/DATA/FILE0020.DAT" click 2 \
      wait-box expect-box-title Information \
      expect-box-text "Installation aborted - VOK wasn't installed successfully!" reply OK wait-exit 0
    extracted=$(find "$dest" -name 'FILE*.DAT' | wc -l)
    [ "$extracted" -ge 20 ] && [ "$extracted" -lt 234 ] || fail "$extracted generated members extracted"
    last=$(grep '^label 309: ' "$ui_log" | tail -n 1)
    [ -f "$dest/${last#label 309: SAMPLES/DATA/}" ] || fail "the last member tried ($last) is not complete"
    [ -f "$dest/LOG/KEEPDIR.TMP" ] || fail "the clean-up ran"
    [ ! -e "$dest/FIRST.DOC" ] || fail "documents were copied"
    ;;
  upgrade_twice)
    # Two upgrades in place answered Yes, the user's options changed in
    # between: the first backup generation is never overwritten, the second
    # goes to the next name, and each run says backups were made because
    # they were.
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    old="$work/old"
    original_vpa="$(cat "$old/OPTIONS/STANDARD.VPA")"
    # The second run also asks for SENDFAX.VRX, which the first installed.
    script_questions=(wait-box reply Yes)
    for pass in 1 2; do
      install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" click 1 \
        wait-box expect-box-text "Overwrite existing option files with VOK's installation defaults (all VOK settings will be lost)?" \
        reply Yes "${script_questions[@]}" \
        wait-box expect-box-text "${all_done[0]}" reply OK wait-box expect-box-text "$backups" reply OK \
        wait-box expect-box-text "$read_docs" reply No wait-exit 0
      script_questions+=(wait-box reply Yes)
      if [ $pass = 1 ]; then
        printf 'Mine="my own later setting"\r\n' >>"$old/OPTIONS/STANDARD.VPA"
        later_vpa="$(cat "$old/OPTIONS/STANDARD.VPA")"
      fi
    done
    [ "$(cat "$old/OPTIONS/STANDARD.0PA")" = "$original_vpa" ] || fail "STANDARD.0PA lost the original options"
    [ "$(cat "$old/OPTIONS/STANDARD.1PA")" = "$later_vpa" ] || fail "STANDARD.1PA does not hold the later options"
    expect_absent "$old/OPTIONS" STANDARD.2PA
    expect_content "$old/SCRIPT/VOKEVENT.0RX" "/* earlier events */" "say 'mine'"
    ;;
  backup_unwritable)
    # An upgrade in place on a drive too full for the backup of a large
    # option file: that file stays as it was and is named at the end with
    # the system's reason; the files whose backups fit are replaced.
    distribution
    # "Install" first copies the old-named OPTIONS\STANDARD to STANDARD.VOK
    # (1 MB); 400 KB stay free after that copy: the members fit, the
    # backup of STANDARD.VOK does not.
    small_drive 4m
    earlier "$small/OLD" --layout keyed --version 3.00
    python3 -c 'import sys; open(sys.argv[1], "w", newline="").write("earlier main options\r\n" + "Macro=\"x\"\r\n" * 90000)' \
      "$small/OLD/OPTIONS/STANDARD"
    big_vok="$(md5sum <"$small/OLD/OPTIONS/STANDARD")"
    free=$(df --output=avail -B1 "$small" | tail -n 1)
    head -c $((free - $(stat -c %s "$small/OLD/OPTIONS/STANDARD") - 400 * 1024)) /dev/zero >"$small/FILLER"
    install_run "${first_run[@]}" profile-set "Vokatel " HomePath "S:\OLD" "${start_logged[@]}" \
      wait-dialog "VOK Install V3.062" expect-text 307 "s:\old" click 1 \
      wait-box reply Yes wait-box reply Yes \
      wait-box expect-box-text "${all_done[0]}" reply OK wait-box expect-box-text "$backups" reply OK \
      wait-box expect-box-line 1 "$files_kept" \
      expect-box-line-has 2 "s:\old\OPTIONS\STANDARD.VOK: the backup s:\old\OPTIONS\STANDARD.0OK could not be written (" \
      reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0
    [ "$(md5sum <"$(any_case "$small/OLD/OPTIONS/STANDARD.VOK")")" = "$big_vok" ] ||
      fail "STANDARD.VOK was replaced without a backup"
    expect_absent "$small/OLD/OPTIONS" STANDARD.0OK
    expect_content "$small/OLD/OPTIONS/STANDARD.0PA" "VPA3.00" "[Paths]" 'DownloadPath="DOWNLOAD"' 'UploadPath="UPLOAD"' \
      'CapturePath="LOGS"' 'ScriptPath="SCRIPT"' 'OptsPath="OPTIONS"' "[Terminal]" 'Emulation="ANSI"' 'Columns="132"'
    same_file "$small/OLD/OPTIONS/STANDARD.TRF" OPTIONS/STANDARD.TRF
    ;;
  no_room)
    # A product larger than the free space of its drive is refused before
    # anything is written, naming the drive and both figures.
    distribution --members 60 --size-mb 4
    small_drive 1m
    before="$(cd "$small" && find . | LC_ALL=C sort)"
    : >"$ui_log"  # no status text is shown before the refusal
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "S:\VOK" \
      click 1 wait-box expect-box-title Error expect-box-line 1 "$error_text" \
      expect-box-line-has 2 "Not enough space on S:\: the installation needs " \
      expect-box-line-has 2 " KB, 1024 KB are free." reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    expect_drive_unchanged "$before"
    ! grep -q '^get_zip_name([^)]' "$trace_log" || fail "a member was extracted"
    ;;
  full_disk_upgrade)
    # The disk fills up while VOK.EXE, the first member, replaces the
    # earlier one (the seams' full-disk fault): the earlier VOK.EXE stays
    # whole, no temporary file is left, and the box gives the engine's
    # reason.
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    old="$work/old"
    printf 'earlier program, whole\n' >"$old/VOK.EXE"
    install_run "${upgrade_run[@]}" env VOK_FAULT_FULL_DISK=0 "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      click 1 wait-box expect-box-title Error expect-box-line 1 "$error_text" expect-box-line-has 2 "VOK.EXE: " \
      reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0
    [ "$(cat "$old/VOK.EXE")" = "earlier program, whole" ] || fail "the earlier VOK.EXE was damaged: $(wc -c <"$old/VOK.EXE") bytes"
    [ -z "$(find "$old" -iname '~unp*')" ] || fail "temporary files left behind: $(find "$old" -iname '~unp*')"
    has_line "$trace_log" "get_zip_name() return=50"  # a full disk
    ;;
  steered_folders)
    # An earlier installation whose settings point into the Windows
    # directory, relative (DownloadPath="..\..\..\windows" from C:\NEWH) and
    # absolute (OptsPath="C:\windows"): the dialog shows the defaults below
    # the destination instead, a sound but untidy folder normalised; the
    # options are not carried over from the Windows directory, and nothing
    # is written below it.
    distribution --extra "DOWNLOAD/STEERED1.MRK=download marker" --extra "OPTIONS/STEERED2.MRK=options marker"
    earlier "$work/old" --layout keyed --version 3.00 --download '..\..\..\windows' --options 'C:\windows' \
      --upload 'UP\.\NEXT\..'
    dest="$drive_c/NEWH"
    rm -rf "$dest"
    trap 'rm -rf "$dest"' EXIT
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 'C:\NEWH' \
      expect-text 319 'C:\NEWH\DOWNLOAD' expect-text 311 'C:\NEWH\OPTIONS' expect-text 318 'C:\NEWH\UP' \
      expect-text 310 'C:\NEWH\LOGS' expect-text 312 'C:\NEWH\SCRIPT' \
      expect-enabled 303 0 expect-enabled 304 1 expect-enabled 305 1 \
      click 1 wait-box expect-box-text "${all_done[0]}" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    diff -u <(printf '%s\n' "$dest/DOWNLOAD/STEERED1.MRK" "$dest/OPTIONS/STEERED2.MRK") \
      <(markers_found 'STEERED*.MRK') || fail "markers (- expected, + found)"
    same_file "$dest/VOK.EXE" VOK.EXE
    same_file "$dest/OPTIONS/STANDARD.VOK" OPTIONS/STANDARD.VOK  # not the earlier options
    [ -d "$dest/UP" ] && [ -d "$dest/LOGS" ] || fail "upload or log folder missing"
    expect_absent "$dest/OPTIONS" win.ini system32 STANDARD.VTR
    expect_paths_rewritten "$dest/OPTIONS/STANDARD.VPA" 'DownloadPath="DOWNLOAD"' 'OptsPath="OPTIONS"' \
      'UploadPath="UP"'
    ;;
  long_destination | longest_destination)
    # A destination of 87 characters installs whole, and so does one of 236,
    # whose longest target (\SCRIPT\DEMOS\HELLO.VRX) just reaches 259.
    length=87
    [ "$case_name" = longest_destination ] && length=236
    long_dest $length
    distribution
    fresh_install en "VOK Install V3.062" "${all_done[0]}" "$read_docs" Install
    expect_trace_lines
    ;;
  too_long_destination)
    # A destination of 237 characters: SCRIPT/DEMOS/HELLO.VRX would get a
    # path of 260. Refused on "Install" with that member and path, before
    # anything is written; the dialog stays for another choice.
    long_dest 237
    distribution --extra "MARKER8.MRK=marker"
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-title Information \
      expect-box-text "SCRIPT/DEMOS/HELLO.VRX would be installed as $d\\SCRIPT\\DEMOS\\HELLO.VRX, a path longer than 259 characters - please choose a shorter destination or data folder!" \
      reply OK expect-focus 307 expect-enabled 1 1 click 2 wait-exit 0
    [ ! -e "$dest" ] || fail "something was written: $(tree_of "$dest" | head -n 3)"
    expect_no_marker 'MARKER8.MRK'
    ! grep -q '^label 309: ' "$ui_log" || fail "the worker ran"
    ;;
  non_ansi_destination)
    # Destinations with characters the ANSI code page lacks: C:\Ωmega\VOK
    # (which the system would best-fit to C:\Omega\VOK) and C:\Ωμέγα\VOK,
    # then a typed script folder C:\VOK\Ωμέγα. All refused, nothing written
    # anywhere.
    distribution --extra "MARKER9.MRK=marker"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      set-text 307 'C:\Ωmega\VOK' \
      click 1 wait-box expect-box-title Information expect-box-text "$not_ansi" reply OK expect-focus 307 \
      set-text 307 'C:\Ωμέγα\VOK' \
      click 1 wait-box expect-box-title Information expect-box-text "$not_ansi" reply OK expect-focus 307 \
      set-text 307 "$(winpath "$dest")" set-text 312 'C:\VOK\Ωμέγα' \
      click 1 wait-box expect-box-title Information expect-box-text "$not_ansi" reply OK expect-focus 312 \
      expect-enabled 1 1 click 2 wait-exit 0
    expect_no_marker 'MARKER9.MRK'
    [ -z "$(find "$drive_c" "$work" -iname '*mega*' -o -iname '*μέγα*')" ] || fail "a folder of the refused names exists"
    [ ! -e "$dest" ] || fail "something was written below $dest"
    ;;
  relative_destination)
    # A relative destination (it would land below the setup folder), then
    # typed data folders relative to a drive's current directory and to the
    # current directory: each refused with its path named, in field order.
    distribution --extra "MARKER10.MRK=marker"
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      set-text 307 'sub\VOK' expect-text 310 'sub\VOK\LOG' \
      click 1 wait-box expect-box-title Information expect-box-text "sub\\VOK$not_absolute" reply OK \
      expect-focus 307 \
      set-text 307 "$d" set-text 310 'C:LOG' set-text 318 'up\files' \
      click 1 wait-box expect-box-title Information expect-box-text "C:LOG$not_absolute" reply OK \
      expect-focus 310 set-text 310 "$d\\LOG" \
      click 1 wait-box expect-box-title Information expect-box-text "up\\files$not_absolute" reply OK \
      expect-focus 318 expect-enabled 1 1 click 2 wait-exit 0
    [ ! -e "$work/setup/sub" ] && [ ! -e "$dest" ] || fail "something was written"
    expect_no_marker 'MARKER10.MRK'
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "install_e2e $case_name: ok"
