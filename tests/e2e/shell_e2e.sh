#!/bin/bash
# End-to-end cases of the Start-menu folder and the documentation viewer
# under Wine: shell_e2e.sh CASE
#
# Each case copies shell_probe.exe (tests/e2e/shell_probe.cpp) into a fresh
# directory of the build tree and drives it with uidriver.exe. The Start-menu
# cases read the shortcut files back with lnkinfo (liblnk-utils), which knows
# nothing of the program. They change the registry value "Programs" of the
# build's Wine prefix and put it back when they end, whatever happens.
#
# The environment names the build (VOK_BUILD_DIR) and the programs
# (VOK_UIDRIVER_EXE, VOK_SHELL_PROBE_EXE).
set -eu
case_name="$1"
build="${VOK_BUILD_DIR:?}"
source "$(dirname "$0")/e2e_common.sh"
work="$build/e2e/shell_$case_name"
shots="$build/screenshots"
rm -rf "$work"
mkdir -p "$work/setup" "$shots"
cp "$VOK_SHELL_PROBE_EXE" "$work/setup/shell_probe.exe"

probe="$(winpath "$work/setup/shell_probe.exe")"

fail() {
  echo "FAIL: $*"
  exit 1
}

# --- the Start menu -----------------------------------------------------------

shell_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'

programs_value() {  # prints the value, or nothing when it is missing
  "$run" reg query "$shell_key" /v Programs </dev/null 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Programs *REG_[A-Z_]* *//p'
}

set_programs_value() {  # type data
  "$run" reg add "$shell_key" /v Programs /t "$1" /d "$2" /f </dev/null >/dev/null 2>&1
  [ "$(programs_value)" = "$2" ] || fail "could not set Programs to $2 (reads \"$(programs_value)\")"
}

delete_programs_value() {
  "$run" reg delete "$shell_key" /v Programs /f </dev/null >/dev/null 2>&1 || true
  [ -z "$(programs_value)" ] || fail "could not delete Programs"
}

# The prefix's own Programs folder, kept to compare with and to put back.
saved_programs=""
restore_programs() { [ -z "$saved_programs" ] || set_programs_value REG_SZ "$saved_programs"; }
start_menu_setup() {
  saved_programs="$(programs_value)"
  [ -n "$saved_programs" ] || fail "the prefix has no Programs value"
  trap restore_programs EXIT
  default_programs="$(unix_path "$saved_programs")"
  destination="$work/VOK Program"  # a blank in the path, as under "Program Files"
  mkdir -p "$destination"
  : >"$destination/VOK.EXE"
}

folder_names=("VOK for Windows" "VOK für Windows" "VOK sous Windows")
status_texts=("Creating VOK folder" "VOK-Ordner wird erstellt" "Création du dossier VOK")
order_prefixes=("Order from " "Bestellen bei " "Commande de la part de ")

run_folder_step() {  # language platform-value destination
  drive env "VOK_SYSVALUE_1=$2" start-with "$probe" - "folder $1 \"$(winpath "$3")\"" \
    wait-dialog "shell probe" expect-text 309 "${status_texts[$1]}" close wait-exit 0 >"$work/uidriver.log" ||
    { cat "$work/uidriver.log"; fail "probe run (language $1, platform $2)"; }
}

expected_shortcuts() {  # language: the twelve file names, sorted
  local order="${order_prefixes[$1]}"
  printf '%s\n' VOK.LNK First.doc.LNK Overview.doc.LNK Trouble.doc.LNK Ordering.doc.LNK Cards.doc.LNK \
    Toolkit.doc.LNK History.doc.LNK "${order}Kestrelsoft.LNK" "${order}Haldane Data.LNK" \
    "${order}P.Ashgrove.LNK" "${order}L.Vesterby.LNK" | LC_ALL=C sort
}

expect_shortcuts() {  # folder language
  [ -d "$1" ] || fail "no folder $1"
  local listing
  listing="$(cd "$1" && ls -1 | LC_ALL=C sort)"
  [ "$listing" = "$(expected_shortcuts "$2")" ] || fail "$1 holds:
$listing
expected:
$(expected_shortcuts "$2")"
}

expect_lnk() {  # file field value
  local got
  got="$(lnk_field "$1" "$2")"
  [ "$got" = "$3" ] || fail "$(basename "$1"): $2 is \"$got\", expected \"$3\""
}

# A folder below the prefix's own Programs folder, emptied of earlier runs.
fresh_default_folder() {  # name
  rm -rf "${default_programs:?}/$1"
  printf '%s' "$default_programs/$1"
}

x11_settings

case "$case_name" in
  folder_names | shortcut_fields | second_run_replaces | programs_value_expanded | programs_value_fallback)
    start_menu_setup
    ;;&

  folder_names)
    # Three languages, Windows NT and Windows 95: the folder's name, the
    # status line, the twelve shortcut names; a listing for people to read.
    listing="$shots/start-menu.txt"
    : >"$listing"
    for language in 0 1 2; do
      for platform in 4 1; do
        suffix=" NT"
        [ "$platform" = 1 ] && suffix="'95"
        folder="$(fresh_default_folder "${folder_names[$language]}$suffix")"
        run_folder_step "$language" "$platform" "$destination"
        expect_shortcuts "$folder" "$language"
        { echo "$folder:"; (cd "$folder" && ls -l); echo; } >>"$listing"
        rm -rf "$folder"
      done
    done
    echo "listing: $listing"
    ;;
  shortcut_fields)
    # Each shortcut read back: target, arguments, working directory, icon.
    folder="$(fresh_default_folder "VOK for Windows NT")"
    run_folder_step 0 4 "$destination"
    expect_shortcuts "$folder" 0
    dest="$(winpath "$destination")"
    setup="$(winpath "$work/setup")"
    notepad="$(lnk_field "$folder/First.doc.LNK" "Local path")"
    # Notepad as the search path finds it: Wine keeps it in the system directory.
    shopt -s nocasematch
    [[ "$notepad" == 'C:\windows\system32\notepad.exe' ]] || fail "First.doc.LNK starts \"$notepad\""
    shopt -u nocasematch
    expect_lnk "$folder/VOK.LNK" "Local path" "$dest\\VOK.EXE"
    expect_lnk "$folder/VOK.LNK" "Command line arguments" ""
    expect_lnk "$folder/VOK.LNK" "Working directory" "$dest"
    expect_lnk "$folder/VOK.LNK" "Icon location" ""
    expect_lnk "$folder/VOK.LNK" "Description" "VOK"
    for doc in first overview trouble ordering cards toolkit history; do
      file="$folder/${doc^}.doc.LNK"
      expect_lnk "$file" "Local path" "$notepad"
      expect_lnk "$file" "Command line arguments" "${doc^^}.DOC"
      expect_lnk "$file" "Working directory" "$dest"
      expect_lnk "$file" "Icon location" "$setup\\sc_doc.ico"
      expect_lnk "$file" "Description" "${doc^}.doc"
    done
    for entry in "Kestrelsoft:0:de" "Haldane Data:1:us" "P.Ashgrove:2:au" "L.Vesterby:3:dk"; do
      IFS=: read -r reseller number country <<<"$entry"
      file="$folder/Order from $reseller.LNK"
      expect_lnk "$file" "Local path" "$dest\\VOK.EXE"
      expect_lnk "$file" "Command line arguments" "/ORDER:$number"
      expect_lnk "$file" "Working directory" "$dest"
      expect_lnk "$file" "Icon location" "$setup\\sc_$country.ico"
      expect_lnk "$file" "Description" "Order from $reseller"
    done
    lnkinfo "$folder/Order from Kestrelsoft.LNK" >"$shots/order-from-kestrelsoft.lnkinfo.txt"
    rm -rf "$folder"
    ;;
  second_run_replaces)
    # Run again into another destination over a damaged shortcut: all twelve
    # point at the new destination, the damaged one is whole again.
    folder="$(fresh_default_folder "VOK für Windows NT")"
    run_folder_step 1 4 "$destination"
    expect_shortcuts "$folder" 1
    printf 'not a shortcut' >"$folder/First.doc.LNK"
    second="$work/Second Place"
    mkdir -p "$second"
    run_folder_step 1 4 "$second"
    expect_shortcuts "$folder" 1
    for file in "$folder"/*.LNK; do
      expect_lnk "$file" "Working directory" "$(winpath "$second")"
    done
    expect_lnk "$folder/VOK.LNK" "Local path" "$(winpath "$second")\\VOK.EXE"
    expect_lnk "$folder/First.doc.LNK" "Command line arguments" "FIRST.DOC"
    rm -rf "$folder"
    ;;
  programs_value_expanded)
    # %USERPROFILE% expanded and one trailing backslash removed, whatever
    # the value's type.
    profile="$("$run" cmd /c echo %USERPROFILE% </dev/null 2>/dev/null | tr -d '\r')"
    [[ "$profile" == *:* ]] || fail "no USERPROFILE (\"$profile\")"
    menu="$(unix_path "$profile\\vok-menu-test")"
    [ -n "$menu" ] || fail "no Unix path for $profile"
    # value => get_programs_folder's result and folder
    for entry in "REG_EXPAND_SZ|%USERPROFILE%\vok-menu-test\|1 $profile\vok-menu-test" \
      "REG_SZ|%USERPROFILE%\vok-menu-test|1 $profile\vok-menu-test" \
      "REG_SZ|%USERPROFILE%\vok-menu-test\\\\|1 $profile\vok-menu-test\\" \
      "REG_SZ|C:\\|1 C:"; do
      IFS='|' read -r type value expected <<<"$entry"
      set_programs_value "$type" "$value"
      got="$("$run" "$VOK_SHELL_PROBE_EXE" programs </dev/null 2>/dev/null | tr -d '\r')"
      [ "$got" = "$expected" ] || fail "Programs \"$value\" ($type) gives \"$got\", expected \"$expected\""
    done
    delete_programs_value
    got="$("$run" "$VOK_SHELL_PROBE_EXE" programs </dev/null 2>/dev/null | tr -d '\r')"
    [ "$got" = "0 " ] || fail "no Programs value gives \"$got\", expected \"0 \""
    # The shortcuts in the expanded folder.
    rm -rf "$menu" && mkdir -p "$menu"
    set_programs_value REG_EXPAND_SZ '%USERPROFILE%\vok-menu-test\'
    run_folder_step 2 4 "$destination"
    expect_shortcuts "$menu/VOK sous Windows NT" 2
    rm -rf "$menu" && mkdir -p "$menu"
    set_programs_value REG_SZ '%USERPROFILE%\vok-menu-test\'
    run_folder_step 0 1 "$destination"
    expect_shortcuts "$menu/VOK for Windows'95" 0
    [ "$(ls -1 "$menu")" = "VOK for Windows'95" ] || fail "$menu holds $(ls -1 "$menu")"
    rm -rf "$menu"
    ;;
  programs_value_fallback)
    # A value that is missing or names no usable folder: the shell's own
    # Programs folder, never a drive's root or the setup directory.
    drive_c="$(unix_path 'C:\')"
    for value in "(deleted)" 'C:\' '' 'Start Menu\Programs' '%VOK_NOT_SET%'; do
      folder="$(fresh_default_folder "VOK for Windows NT")"
      if [ "$value" = "(deleted)" ]; then delete_programs_value; else set_programs_value REG_SZ "$value"; fi
      run_folder_step 0 4 "$destination"
      expect_shortcuts "$folder" 0
      for stray in "$drive_c/VOK for Windows NT" "/VOK for Windows NT" "$work/setup/VOK for Windows NT" \
        "$work/setup/Start Menu" "$work/setup/%VOK_NOT_SET%"; do
        [ ! -e "$stray" ] || fail "value \"$value\": made $stray"
      done
      rm -rf "$folder"
      restore_programs
    done
    ;;

  # --- the documentation viewer ----------------------------------------------

  viewer_windows | viewer_close_order | viewer_missing_files | viewer_screenshot)
    # Documents: FIRST.DOC is larger than the viewer shows, TROUBLE.DOC has a
    # line wider than the screen, HISTORY.DOC a zero byte; ANSI letters too.
    python3 - "$work/setup" <<'EOF'
import sys
folder = sys.argv[1]
def lines(name, count):
    return b"".join(b"%s line %d: caf\xe9 \xfcber\r\n" % (name.encode(), i) for i in range(1, count + 1))
docs = {name: lines(name, 30) for name in
        ["TOOLKIT.DOC", "HISTORY.DOC", "TROUBLE.DOC", "CARDS.DOC", "ORDERING.DOC", "OVERVIEW.DOC"]}
first = b""
while len(first) < 20000:
    first += lines("FIRST.DOC", 1)
docs["FIRST.DOC"] = first[:20000]
docs["TROUBLE.DOC"] = lines("TROUBLE.DOC", 3) + b"w" * 500 + b"\r\n" + lines("TROUBLE.DOC", 2)
docs["HISTORY.DOC"] = lines("HISTORY.DOC", 4) + b"\0" + lines("HISTORY.DOC", 4)
for name, data in docs.items():
    open(f"{folder}/{name}", "wb").write(data)
EOF
    read -r screen_width screen_height caption frame < <(drive metrics | tr -d '\r' | sed -n 's/^uidriver: metrics //p')
    step=$((caption + frame))
    [ "$step" -gt 0 ] || fail "no cascade step from the metrics"
    echo "screen ${screen_width}x$screen_height, step $step"
    # Window n (from 1): left and top n steps from the screen's corner, three
    # quarters of the screen's size.
    place() {  # n => left top width height, on the screen, y downwards
      local n=$1 height=$((3 * screen_height / 4))
      echo $((step * n)) $((screen_height - (screen_height / 4 - step * n) - height)) \
        $((3 * screen_width / 4)) $height
    }
    doc() { winpath "$work/setup/$1"; }
    ;;&

  viewer_windows)
    # Seven windows, FIRST.DOC on top, each a step further; the texts; no
    # word wrap; the edit control over the client area after resizing.
    steps=(start-with "$probe" - viewer wait-window ShowTextWindow FIRST.DOC wait-windows 8
      expect-stack ShowTextWindow "FIRST.DOC|OVERVIEW.DOC|ORDERING.DOC|CARDS.DOC|TROUBLE.DOC|HISTORY.DOC|TOOLKIT.DOC")
    n=1
    for name in TOOLKIT.DOC HISTORY.DOC TROUBLE.DOC CARDS.DOC ORDERING.DOC OVERVIEW.DOC FIRST.DOC; do
      read -r -a rect < <(place $n)
      steps+=(wait-window ShowTextWindow "$name" expect-window-rect "${rect[@]}"
        expect-child-text 257 "$(doc "$name")" 16384 expect-child-margins 257 -1 -1 0 1)
      n=$((n + 1))
    done
    steps+=(wait-window ShowTextWindow TROUBLE.DOC expect-child-lines 257 7
      wait-window ShowTextWindow HISTORY.DOC expect-child-lines 257 5
      wait-window ShowTextWindow CARDS.DOC)
    for size in 400x300 1100x900 150x120; do
      steps+=(resize-window "${size%x*}" "${size#*x}" expect-child-margins 257 -1 -1 0 1)
    done
    for name in FIRST.DOC OVERVIEW.DOC ORDERING.DOC CARDS.DOC TROUBLE.DOC HISTORY.DOC TOOLKIT.DOC; do
      steps+=(wait-window ShowTextWindow "$name" close-window)
    done
    drive "${steps[@]}" wait-exit 0
    ;;
  viewer_close_order)
    # Closed in a mixed order, the dialog and the program stay until the last.
    steps=(start-with "$probe" - viewer wait-window ShowTextWindow FIRST.DOC wait-windows 8)
    open=8
    for name in TROUBLE.DOC FIRST.DOC TOOLKIT.DOC CARDS.DOC OVERVIEW.DOC HISTORY.DOC; do
      open=$((open - 1))
      steps+=(wait-window ShowTextWindow "$name" close-window wait-windows "$open" wait-dialog "shell probe")
    done
    steps+=(expect-stack ShowTextWindow ORDERING.DOC wait-window ShowTextWindow ORDERING.DOC close-window)
    drive "${steps[@]}" wait-exit 0
    ;;
  viewer_missing_files)
    # Two documents and a directory by a third's name: two windows, cascaded
    # as the first and second. No documents: the dialog goes at once.
    rm -f "$work/setup/"{TOOLKIT,HISTORY,OVERVIEW,FIRST}.DOC
    rm -f "$work/setup/TROUBLE.DOC" && mkdir "$work/setup/TROUBLE.DOC"
    # shellcheck disable=SC2046
    drive start-with "$probe" - viewer wait-window ShowTextWindow ORDERING.DOC wait-windows 3 \
      expect-stack ShowTextWindow "ORDERING.DOC|CARDS.DOC" \
      expect-window-rect $(place 2) expect-child-text 257 "$(doc ORDERING.DOC)" 16384 close-window \
      wait-window ShowTextWindow CARDS.DOC expect-window-rect $(place 1) \
      expect-child-text 257 "$(doc CARDS.DOC)" 16384 wait-dialog "shell probe" close-window wait-exit 0
    rm -f "$work/setup/"*.DOC && rmdir "$work/setup/TROUBLE.DOC"
    drive start-with "$probe" - viewer wait-exit 0
    ;;
  viewer_screenshot)
    # The seven windows as people see them, in the build tree.
    display="${DISPLAY:-}"
    if ! { [ -n "$display" ] && DISPLAY="$display" xdpyinfo >/dev/null 2>&1; }; then
      display="$(cat "$build/wine-state/display")"
    fi
    rm -f "$work/ready" "$work/done" "$shots/viewer.png"
    (
      for _ in $(seq 1 300); do [ -e "$work/ready" ] && break; sleep 0.05; done
      import -window root -display "$display" "$shots/viewer.png" >/dev/null 2>&1
      : >"$work/done"
    ) &
    steps=(start-with "$probe" - viewer wait-window ShowTextWindow FIRST.DOC wait-windows 8
      pause "$(winpath "$work/ready")" "$(winpath "$work/done")")
    for name in FIRST.DOC OVERVIEW.DOC ORDERING.DOC CARDS.DOC TROUBLE.DOC HISTORY.DOC TOOLKIT.DOC; do
      steps+=(wait-window ShowTextWindow "$name" close-window)
    done
    drive "${steps[@]}" wait-exit 0
    wait
    [ -s "$shots/viewer.png" ] || fail "no screenshot"
    echo "screenshot: $shots/viewer.png"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "ok: $case_name"
