# Shared by the whole-installation scripts (sourced after e2e_common.sh):
# demo distributions, earlier installations, runs with the program's logs,
# and the checks of what an installation left. The sourcing script sets
# `case_name`, `build`, `work` and `source_dir`.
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
# destination itself, path dropped, then documents and libraries, and the
# uninstaller with its record.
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
UNINSTAL.DAT
UNINSTAL.EXE
UPLOAD/
VOK.EXE
VOKSCR.EXE
WELCOME.TXT
EOF
  for pair in VOK.EXE:VOK.EXE HAYES.INI:SAMPLES/MODEMS/HAYES.INI SCRIPT/DEMOS/HELLO.VRX:SCRIPT/DEMOS/HELLO.VRX \
    OPTIONS/STANDARD.VOK:OPTIONS/STANDARD.VOK FIRST.DOC:"$work/setup/FIRST.DOC" \
    TARNWIN.DLL:"$work/setup/TARNWIN.DLL" UNINSTAL.EXE:"$work/setup/vok-setup.exe"; do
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
  # The listing (on standard output, in the same file) is made once, by the
  # check on "Install"; the worker installs from it.
  [ "$(grep -c "^Archive:  $archive\$" "$trace_log")" -eq 1 ] ||
    fail "the archive was listed $(grep -c "^Archive:  $archive\$" "$trace_log") times"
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

not_in_settings=" cannot be written into VOK's settings file: this system's code page lacks some of its characters. Please choose a folder below the destination path, or a path without them!"
not_absolute=" is not a complete path - please give a drive and directory (C:\\VOK) or a network share (\\\\server\\share\\VOK)!"

# --- unattended runs and what they leave (unattended_e2e.sh, uninstall_e2e.sh)

log="$work/setup.log"

# The program with both logs and a command line.
start_with() {  # arguments (one string)
  start_args=(env "VOK_UI_LOG=$(winpath "$ui_log")" start-logged-with "$(exe)" - "$(winpath "$trace_log")" "$1")
}

# Installs with /VERYSILENT and the given further options; the exit code
# must be $1. `run_env` holds uidriver env steps for the program.
run_env=()
very_silent() {  # exit-code options...
  local code="$1"
  shift
  start_with "/VERYSILENT /LOG=\"$(winpath "$log")\" $*"
  install_run "${first_run[@]}" "${run_env[@]}" "${start_args[@]}" wait-exit "$code"
  sed -i 's/\r$//' "$log"
}

log_has() {  # text
  grep -qF -- "$1" "$log" || fail "the log lacks \"$1\": $(tail -n 5 "$log")"
}

# Every file's bytes and every directory below $1: a rollback (or an
# uninstall) must give back exactly this.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2)
}

# The Start-menu folder the installation makes, as a Unix path.
program_folder() {
  printf '%s/VOK for Windows NT' "$(unix_path "$(programs_value)")"
}

# The user's Programs folder as the registry names it (Shell Folders).
programs_value() {
  "$run" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Programs \
    </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *Programs *REG_[A-Z_]* *//p'
}
