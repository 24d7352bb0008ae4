#!/bin/bash
# End-to-end cases of the main dialog under Wine: dialog_e2e.sh CASE
#
# Each case gets a fresh directory in the build tree holding a copy of
# vok-setup.exe and an (empty) INSTALL.FIL, writes the settings files of an
# earlier installation there when it needs one, and drives the program with
# uidriver.exe (tools/uidriver). Typing is simulated either a character at a
# time at the caret ("type") or by replacing a field's whole text
# ("set-text"); both reach the program as the system's change notification.
# The environment names the build (VOK_BUILD_DIR) and the programs
# (VOK_SETUP_SEAMS_EXE: the setup program with its test seams, and
# VOK_UIDRIVER_EXE).
#
# No installation runs to its end here: "Install" is tested up to the start
# of the worker, whose thread creation the test build can make fail
# (VOK_FAIL_THREADS=1); whole installations are the worker's tests.
set -eu
case_name="$1"
build="${VOK_BUILD_DIR:?}"
source "$(dirname "$0")/e2e_common.sh"
work="$build/e2e/dialog_$case_name"
rm -rf "$work"
mkdir -p "$work/setup"
cp "${VOK_SETUP_SEAMS_EXE:?}" "$work/setup/vok-setup.exe"
: >"$work/setup/INSTALL.FIL"

lower() { printf '%s' "$1" | tr '[:upper:]' '[:lower:]'; }

exe="$(winpath "$work/setup/vok-setup.exe")"
caption="VOK Install V3.062"

# Profile entries: HomePath (the earlier installation's directory, or none)
# and WindowPos (box 300 starts set, or cleared).
profile() {  # home-path|- installed(0|1)
  local steps=()
  if [ "$1" = - ]; then
    steps+=(profile-delete "Vokatel " HomePath)
  else
    steps+=(profile-set "Vokatel " HomePath "$1")
  fi
  if [ "$2" = 1 ]; then
    steps+=(profile-set "Vokatel " WindowPos "10 10 400 300")
  else
    steps+=(profile-delete "Vokatel " WindowPos)
  fi
  drive "${steps[@]}"
}

# An earlier installation's options file in the keyed layout.
write_keyed() {  # directory version download upload capture script options
  mkdir -p "$1/OPTIONS"
  printf 'VER%s\nColour="7"\nDownloadPath="%s"\nUploadPath="%s"\nCapturePath="%s"\nScriptPath="%s"\nOptsPath="%s"\n' \
    "$2" "$3" "$4" "$5" "$6" "$7" >"$1/OPTIONS/STANDARD.VPA"
}

# An earlier installation's path file in the line layout (below 2.50: no
# extra line before the script folder).
write_lines() {  # directory version download upload capture script options
  mkdir -p "$1/OPTIONS"
  printf 'VER%s\n%s\nX\n%s\nX\n%s\n%s\n%s\n' "$2" "$3" "$4" "$5" "$6" "$7" >"$1/OPTIONS/VOKPATH.DAT"
}

# An earlier installation (in $old) of a version, found through HomePath
# and also the destination, holding an option file of the old name.
earlier_with_old_options() {  # version
  old="$work/earlier"
  write_keyed "$old" "$1" DL UP LOG SCR OPTIONS
  printf 'old options\n' >"$old/OPTIONS/VOKPHONE.OPT"
  profile "$(winpath "$old")" 1
}

# The five data folders shown: log, options, script, upload, download.
expect_folders() {  # log options script upload download
  folder_steps=(expect-text 310 "$1" expect-text 311 "$2" expect-text 312 "$3" expect-text 318 "$4"
    expect-text 319 "$5")
}

# Enabled states of boxes 303, 304, 305.
expect_boxes() {  # 303 304 305
  box_steps=(expect-enabled 303 "$1" expect-enabled 304 "$2" expect-enabled 305 "$3")
}

x11_settings
# The profile is the prefix's, shared with every other case: leave no
# earlier installation behind for them.
trap 'profile - 0 >/dev/null' EXIT

case "$case_name" in
  home_path_keyed)
    # HomePath names an earlier installation whose options file holds a
    # folder inside it (moves along), one elsewhere (kept), a relative one
    # (placed under the destination) and one that only begins with the
    # same characters (c:\old2 is not inside c:\old: kept).
    old="$work/Old"
    old_win="$(winpath "$old")"
    home="$(lower "$old_win")"
    write_keyed "$old" 3.00 DL 'E:\UP' "$old_win\\LOGS" "${old_win}2\\SCR" OPTIONS
    profile "$old_win" 1
    expect_folders "$home\\LOGS" "$home\\OPTIONS" "${old_win}2\\SCR" 'E:\UP' "$home\\DL"
    start_folders=("${folder_steps[@]}")
    expect_boxes 0 0 0
    start_boxes=("${box_steps[@]}")
    expect_folders 'C:\new\LOGS' 'C:\new\OPTIONS' "${old_win}2\\SCR" 'E:\UP' 'C:\new\DL'
    new_folders=("${folder_steps[@]}")
    expect_boxes 1 1 0  # the script folder is the earlier one
    new_boxes=("${box_steps[@]}")
    expect_boxes 1 1 1
    script_moved=("${box_steps[@]}")
    expect_folders 'C:\new\LOG' 'C:\new\OPTIONS' 'C:\new\SCRIPT' 'C:\new\UPLOAD' 'C:\new\DOWNLOAD'
    defaults=("${folder_steps[@]}")
    expect_boxes 0 0 0
    drive start "$exe" - wait-dialog "$caption" \
      expect-check 300 1 expect-enabled 302 1 expect-text 302 "$home" expect-text 307 "$home" \
      "${start_folders[@]}" "${start_boxes[@]}" expect-check 303 1 expect-check 304 1 expect-check 305 1 \
      expect-focus 307 \
      set-text 307 'C:\new' "${new_folders[@]}" "${new_boxes[@]}" \
      set-text 312 'C:\scripts' "${script_moved[@]}" \
      set-text 312 "${old_win}2\\SCR" "${new_boxes[@]}" \
      set-text 302 "$(winpath "$work/nothing")" expect-text 307 'C:\new' "${defaults[@]}" "${box_steps[@]}" \
      expect-check 303 1 expect-check 304 1 expect-check 305 1 \
      click 2 wait-exit 0
    ;;
  home_path_lines)
    # An earlier installation with only the older path file (line layout),
    # found through HomePath while box 300 starts cleared: field 302 is
    # disabled but filled, and the focus is on the destination.
    old="$work/lines"
    old_win="$(winpath "$old")"
    home="$(lower "$old_win")"
    write_lines "$old" 2.10 'D:\IN' OUT "$old_win\\CAP" SCR "$old_win\\OPT"
    profile "$old_win" 0
    expect_folders "$home\\CAP" "$home\\OPT" "$home\\SCR" "$home\\OUT" 'D:\IN'
    drive start "$exe" - wait-dialog "$caption" \
      expect-check 300 0 expect-enabled 301 0 expect-enabled 302 0 expect-text 302 "$home" \
      expect-text 307 "$home" "${folder_steps[@]}" expect-enabled 303 0 expect-enabled 304 0 \
      expect-enabled 305 0 expect-focus 307 \
      click 2 wait-exit 0
    ;;
  destination_follows)
    # No HomePath, box 300 set: the focus starts on the empty field 302. The
    # destination follows the existing path until the user types another,
    # and again once he has emptied it.
    profile - 1
    expect_folders 'C:\vok\LOG' 'C:\vok\OPTIONS' 'C:\vok\SCRIPT' 'C:\vok\UPLOAD' 'C:\vok\DOWNLOAD'
    drive start "$exe" - wait-dialog "$caption" \
      expect-text 302 "" expect-text 307 "" expect-focus 302 \
      set-text 302 'C:\vok' expect-text 307 'C:\vok' "${folder_steps[@]}" \
      set-text 302 'C:\vok5' expect-text 307 'C:\vok5' expect-text 310 'C:\vok5\LOG' \
      set-text 307 'D:\mine' expect-text 310 'D:\mine\LOG' \
      set-text 302 'C:\vok6' expect-text 307 'D:\mine' expect-text 310 'D:\mine\LOG' \
      set-text 307 "" expect-text 310 "" expect-text 319 "" \
      set-text 302 'C:\vok7' expect-text 307 'C:\vok7' expect-text 319 'C:\vok7\DOWNLOAD' \
      click 2 wait-exit 0
    ;;
  completion)
    # Three characters become an absolute directory as the third is typed;
    # typing goes on behind the completed text. The current directory is
    # the program's own.
    profile - 1
    setup_win="$(winpath "$work/setup")"
    drive start "$exe" - wait-dialog "$caption" \
      type 307 'd:xy' expect-text 307 'd:\xy' expect-text 310 'd:\xy\LOG' \
      set-text 307 '..\' expect-text 307 "$(winpath "$work")\\" \
      set-text 307 'abc' expect-text 307 "$setup_win\\abc" \
      set-text 307 '\ab' expect-text 307 'Z:\ab' expect-text 318 'Z:\ab\UPLOAD' \
      set-text 307 'd:\' expect-text 307 'd:\' \
      type 302 'e:x' expect-text 302 'e:\x' expect-text 307 'd:\' \
      set-text 307 "" set-text 302 'f:y' expect-text 302 'f:\y' expect-text 307 'f:\y' \
      expect-text 312 'f:\y\SCRIPT' \
      click 2 wait-exit 0
    ;;
  floppy)
    # Paths on a: or b: are emptied as soon as they begin so; for the
    # existing path, the destination goes with it.
    profile - 1
    drive start "$exe" - wait-dialog "$caption" \
      set-text 302 'C:\vok' expect-text 307 'C:\vok' \
      set-text 302 'a:\vok' expect-text 302 "" expect-text 307 "" expect-text 310 "" \
      set-text 307 'C:\x' expect-text 310 'C:\x\LOG' \
      set-text 307 'B:\x' expect-text 307 "" expect-text 310 "" expect-text 311 "" \
      type 307 'b:' expect-text 307 "" \
      type 302 'A:' expect-text 302 "" \
      click 2 wait-exit 0
    ;;
  clear_installed_box)
    # Clearing box 300 empties and disables the existing path, resets the
    # earlier installation's folders and derives them anew under the
    # unchanged destination; the copy boxes are no longer offered. Setting it
    # again enables the field.
    old="$work/old"
    old_win="$(winpath "$old")"
    write_keyed "$old" 3.00 'E:\DL' UP "$old_win\\LOGS" SCR OPTIONS
    profile "$old_win" 1
    drive start "$exe" - wait-dialog "$caption" \
      set-text 307 'C:\new' expect-text 310 'C:\new\LOGS' expect-text 319 'E:\DL' expect-enabled 304 1 \
      toggle 300 expect-check 300 0 expect-text 302 "" expect-enabled 302 0 expect-enabled 301 0 \
      expect-text 307 'C:\new' expect-text 310 'C:\new\LOG' expect-text 319 'C:\new\DOWNLOAD' \
      expect-enabled 303 0 expect-enabled 304 0 expect-enabled 305 0 \
      toggle 300 expect-check 300 1 expect-enabled 302 1 expect-enabled 301 1 expect-text 302 "" \
      click 2 wait-exit 0
    ;;
  empty_fields)
    # "Install" with one field empty: that field's message, then the focus
    # on it; nothing starts. With several empty, only the first in the order
    # destination, log, options, script, upload, download is reported.
    profile - 0
    steps=(env VOK_FAIL_THREADS=1 start "$exe" - wait-dialog "$caption"
      click 1 wait-box expect-box-title Information expect-box-text "Destination path is empty" answer OK
      expect-focus 307 expect-windows 1
      set-text 307 'C:\vok' set-text 310 "" set-text 319 ""
      click 1 wait-box expect-box-text "Logfile path is empty" answer OK expect-focus 310
      set-text 310 'C:\vok\LOG' set-text 319 'C:\vok\DOWNLOAD')
    # control => message
    for entry in "310:Logfile path is empty" "311:Option path is empty" "312:Script path is empty" \
      "318:Upload path is empty" "319:Download path is empty"; do
      id="${entry%%:*}"
      steps+=(set-text "$id" "" click 1 wait-box expect-box-title Information
        expect-box-text "${entry#*:}" expect-box-buttons OK answer OK expect-focus "$id" expect-enabled 1 1
        set-text "$id" 'C:\x')
    done
    # A blank counts as filled: it is not reported as empty, but as no
    # complete path. With a path there, what fails next is the worker's start.
    steps+=(set-text 319 ' ' click 1 wait-box expect-box-title Information
      expect-box-text '  is not a complete path - please give a drive and directory (C:\VOK) or a network share (\\server\share\VOK)!'
      answer OK expect-focus 319 set-text 319 'C:\x' click 1 wait-box expect-box-title Error answer OK wait-enabled 1 1)
    drive "${steps[@]}" click 2 wait-exit 0
    ;;
  install_thread_fails)
    # The worker's thread cannot be created: the error message, and
    # "Install" enabled again for another try. Old-named option files in
    # the destination were already given their new names before the start.
    dest="$work/dest"
    mkdir -p "$dest/OPTIONS"
    printf 'VER2.10\nold path file\n' >"$dest/OPTIONS/VOKPATH.DAT"
    profile - 0
    drive env VOK_FAIL_THREADS=1 start "$exe" - wait-dialog "$caption" \
      set-text 307 "$(winpath "$dest")" \
      click 1 wait-box expect-box-title Error \
      expect-box-text "An error occurred during install - installation aborted!" expect-enabled 1 0 \
      answer OK wait-enabled 1 1 expect-focus 307 expect-windows 1 \
      click 1 wait-box expect-box-title Error answer OK wait-enabled 1 1 \
      click 2 wait-exit 0
    # Wine creates the new names in the letter case the program gives them.
    cmp "$dest/OPTIONS/VOKPATH.DAT" "$dest/OPTIONS/standard.vpa"
    ;;
  beta_question)
    # An earlier beta version: "Install" asks first (No is the default).
    # No: nothing starts, not even the renaming of old option files. Yes:
    # the installation goes on to start the worker.
    earlier_with_old_options 2.60
    beta=$'You are about to upgrade from a beta-version.  This is *NOT* recommended.\r\rDo you REALLY want to proceed?'
    drive env VOK_FAIL_THREADS=1 start "$exe" - wait-dialog "$caption" \
      click 1 wait-box expect-box-title Information expect-box-text "$beta" expect-box-buttons "Yes|No" \
      expect-box-default No answer No wait-windows 1 expect-enabled 1 1 \
      click 1 wait-box expect-box-text "$beta" close-box wait-windows 1 \
      click 1 wait-box expect-box-text "$beta" reply Yes \
      wait-box expect-box-title Error expect-box-text "An error occurred during install - installation aborted!" \
      answer OK click 2 wait-exit 0
    [ -f "$old/OPTIONS/standard.vph" ] || { echo "Yes did not go on to rename the old option files"; exit 1; }
    ;;
  beta_no_keeps_files)
    earlier_with_old_options 2.99
    drive env VOK_FAIL_THREADS=1 start "$exe" - wait-dialog "$caption" \
      click 1 wait-box expect-box-title Information answer No wait-windows 1 click 2 wait-exit 0
    [ ! -e "$old/OPTIONS/standard.vph" ] || { echo "No still renamed the old option files"; exit 1; }
    ;;
  not_beta_no_question)
    # 3.00 is no beta: "Install" goes straight on to the worker's start.
    earlier_with_old_options 3.00
    drive env VOK_FAIL_THREADS=1 start "$exe" - wait-dialog "$caption" \
      click 1 wait-box expect-box-title Error answer OK click 2 wait-exit 0
    [ -f "$old/OPTIONS/standard.vph" ] || { echo "the old option files were not renamed"; exit 1; }
    ;;
  cancel_before_install)
    # "Cancel" and close before "Install": dismissed at once, exit code 0,
    # no documentation question. The system's DM_REPOSITION (1026, the
    # number of the completion message) ends nothing.
    profile - 1
    drive start "$exe" - wait-dialog "$caption" set-text 302 'C:\vok' \
      send-dialog 1026 0 0 expect-windows 1 expect-text 307 'C:\vok' \
      click 2 wait-exit 0 \
      start "$exe" - wait-dialog "$caption" set-text 307 'C:\vok' close wait-exit 0 \
      env VOK_FAIL_THREADS=1 start "$exe" - wait-dialog "$caption" set-text 307 'C:\vok' \
      click 1 wait-box expect-box-title Error answer OK click 2 wait-exit 0
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
