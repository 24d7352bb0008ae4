#!/bin/bash
# Paths beyond the ANSI code page under Wine: unicode_e2e.sh CASE
#
# The program takes UTF-8 as its ANSI code page (its manifest), so every
# path a user names installs as itself: destinations in Greek, Cyrillic
# and Japanese, a Start-menu folder and a setup folder of such names, an
# earlier installation below one, and unpak.exe writing UTF-8 member names
# there. The options file stays in the product's code page (cp1252 in the
# test prefix): a folder it cannot hold is refused before anything is
# written. The folders live below this case's directory (drive Z:), named
# in UTF-8 as Wine names Unix files.
set -eu
case_name="$1"
build="${VOK_BUILD_DIR:?}"
work="$build/e2e/unicode_$case_name"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/e2e_common.sh"
source "$(dirname "$0")/install_common.sh"

shell_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'

# Twelve shortcuts; every field that names something below the destination
# names it in its own characters, and the file or folder is there: the
# working directory of all twelve, the target of VOK.EXE's five (documents
# open in the system's editor). The working directory is a UTF-16 string of
# the file. The target's path in the file's link information and item list
# is stored in the ANSI code page of the program that made it (Wine's shell
# writes no UTF-16 copy beside it): here UTF-8, which lnkinfo reads as
# cp1252, so it is read back through that code page before it is compared.
expect_shortcuts_into() {  # Start-menu folder, destination (Windows path)
  local folder="$1" target="$2" count=0 lnk field value
  [ "$(find "$folder" -maxdepth 1 -iname '*.LNK' | wc -l)" -eq 12 ] || fail "shortcuts in $folder: $(ls "$folder" 2>&1)"
  while IFS= read -r lnk; do
    for field in "Local path" "Working directory"; do
      value="$(lnk_field "$lnk" "$field")"
      [ "$field" = "Local path" ] &&
        value="$(printf '%s' "$value" | python3 -c 'import sys; t = sys.stdin.read()
try:
    print(t.encode("cp1252").decode("utf-8"), end="")
except (UnicodeEncodeError, UnicodeDecodeError):
    print(t, end="")')"
      case "$value" in
        "$target"*) ;;
        *) continue ;;
      esac
      count=$((count + 1))
      [ -e "$(unix_path "$value")" ] ||
        fail "$(basename "$lnk"): $field \"$value\" does not exist"
    done
  done < <(find "$folder" -maxdepth 1 -iname '*.LNK')
  [ "$count" -eq 17 ] || fail "$count shortcut fields name something below $target, expected 12 + 5"
}

# An installation into $dest through the dialog (the steps given run after
# the destination is typed), the documents opened from there in the viewer,
# then the product, its settings and its shortcuts checked.
install_through_dialog() {  # uidriver steps before "Install"
  local d folder name
  d="$(winpath "$dest")"
  folder="$(program_folder)"
  rm -rf "$folder"
  after_docs=(wait-window ShowTextWindow FIRST.DOC wait-windows 8)
  for name in FIRST.DOC OVERVIEW.DOC ORDERING.DOC CARDS.DOC TROUBLE.DOC HISTORY.DOC TOOLKIT.DOC; do
    after_docs+=(wait-window ShowTextWindow "$name" close-window)
  done
  install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
    set-text 307 "$d" expect-text 310 "$d\\LOG" expect-text 312 "$d\\SCRIPT" "$@" \
    click 1 wait-box expect-box-text "${all_done[0]}" reply OK \
    wait-box expect-box-text "$read_docs" reply Yes "${after_docs[@]}" wait-exit 0
  expect_sample_product
  expect_status_sequence en
  expect_paths_rewritten "$dest/OPTIONS/STANDARD.VPA" 'VPA3.06' 'DownloadPath="DOWNLOAD"' 'UploadPath="UPLOAD"' \
    'CapturePath="LOG"' 'ScriptPath="SCRIPT"' 'OptsPath="OPTIONS"'
  expect_shortcuts_into "$folder" "$d"
}

case "$case_name" in
  greek_destination)
    # Through the dialog: a script folder outside the destination that the
    # options file cannot hold is refused (the box shows the path in its
    # own code page, so the Greek letters as "?"), nothing is written; then
    # the destination installs.
    distribution
    dest="$work/Ωμέγα/VOK"
    d="$(winpath "$dest")"
    install_through_dialog set-text 312 'C:\VOK\Ωμέγα' \
      click 1 wait-box expect-box-title Information expect-box-text "C:\\VOK\\?????$not_in_settings" reply OK \
      expect-focus 312 set-text 312 "$d\\SCRIPT"
    [ ! -e "$drive_c/VOK/Ωμέγα" ] || fail "the refused script folder was made"
    ;;
  cyrillic_destination)
    distribution
    dest="$work/Проекты/VOK"
    install_through_dialog
    ;;
  cjk_destination)
    distribution
    dest="$work/データ/VOK"
    install_through_dialog
    ;;
  cyrillic_start_menu)
    # The user's Start-menu folder below a Cyrillic name: the folder and its
    # twelve shortcuts are made there.
    distribution
    saved="$(programs_value)"
    [ -n "$saved" ] || fail "the prefix has no Programs value"
    trap '"$run" reg add "$shell_key" /v Programs /t REG_SZ /d "$saved" /f </dev/null >/dev/null 2>&1 || true' EXIT
    menu="$work/Главное меню/Программы"
    mkdir -p "$menu"
    # reg.exe's console output has no Cyrillic letters: a .reg file in
    # UTF-16 sets the value, and the installation shows where it went.
    value="$(winpath "$menu")"
    { printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"Programs"="%s"\r\n' \
        'HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' \
        "${value//\\/\\\\}"; } | iconv -f UTF-8 -t UTF-16 >"$work/programs.reg"
    "$run" regedit /S "$(winpath "$work/programs.reg")" </dev/null >/dev/null 2>&1
    very_silent 0 "/DIR=\"$(winpath "$dest")\""
    expect_sample_product
    expect_shortcuts_into "$menu/VOK for Windows NT" "$(winpath "$dest")"
    ;;
  greek_setup_folder)
    # The setup program and its archive in a folder with Greek letters,
    # started through the dialog: the archive is found there, and the
    # documents beside it open in the viewer from that folder.
    distribution
    mkdir -p "$work/Εγκατάσταση"
    mv "$work/setup" "$work/Εγκατάσταση/setup"
    ln -s "Εγκατάσταση/setup" "$work/setup"  # install_common's checks read $work/setup
    exe() { winpath "$work/Εγκατάσταση/setup/vok-setup.exe"; }
    start_logged=(env "VOK_UI_LOG=$(winpath "$ui_log")" start-logged "$(exe)" - "$(winpath "$trace_log")")
    install_through_dialog
    ;;
  cjk_earlier)
    # An earlier installation below a Japanese name, its settings in the
    # product's code page (cp1252) with an upload folder that needs it: the
    # folders are derived from it, the options, scripts and phone book are
    # carried over, and the new options file holds the upload folder in
    # cp1252 again.
    distribution
    old="$work/データ/old"
    upload="$work/Ablage-für-Dateien"
    mkdir -p "$upload"
    earlier "$old" --layout keyed --version 3.00 --encoding cp1252 --upload "$(winpath "$upload")"
    dest="$work/データ/VOK"
    very_silent 0 "/DIR=\"$(winpath "$dest")\" /EXISTING=\"$(winpath "$old")\""
    log_has "earlier installation: $(winpath "$old")"
    log_has "uploads $(winpath "$upload"),"
    [ -f "$dest/SCRIPT/MYLOGIN.VRX" ] || fail "the scripts were not carried over: $(ls "$dest/SCRIPT")"
    [ -f "$dest/DIALDIR" ] || [ -f "$dest/dialdir" ] || fail "the phone book was not carried over"
    expected="UploadPath=\"$(winpath "$upload")\""
    grep -qaF "$(printf '%s' "$expected" | iconv -f UTF-8 -t CP1252)" "$dest/OPTIONS/STANDARD.VPA" ||
      fail "STANDARD.VPA lacks $expected in cp1252: $(grep -a UploadPath "$dest/OPTIONS/STANDARD.VPA")"
    ;;
  unpak_utf8)
    # unpak.exe extracting members with UTF-8 names into a folder with
    # Cyrillic letters, named on its command line.
    python3 - "$work/names.zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name in ["Ωμέγα/α.txt", "Проекты/файл.txt", "データ/ファイル.txt", "plain.txt"]:
        z.writestr(name, "content of " + name)
EOF
    out="$work/Проекты/вывод"
    mkdir -p "$out"
    unpak="$(dirname "$VOK_SETUP_EXE")/../engine/unpak.exe"
    [ -f "$unpak" ] || unpak="$(find "$build" -name unpak.exe | head -n 1)"
    "$run" "$unpak" -o "$(winpath "$work/names.zip")" -d "$(winpath "$out")" </dev/null >"$work/unpak.txt" 2>&1 ||
      fail "unpak.exe failed: $(cat "$work/unpak.txt")"
    for name in "Ωμέγα/α.txt" "Проекты/файл.txt" "データ/ファイル.txt" "plain.txt"; do
      [ "$(cat "$out/$name" 2>/dev/null)" = "content of $name" ] || fail "$name: not extracted as itself: $(cd "$out" && find .)"
    done
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "unicode_e2e $case_name: ok"
