#!/bin/bash
# The main job: builds the setup program for Windows and a demo distribution
# of VOK, and installs VOK with it under Wine.
#
#   bash tools/demo.sh [SCREENSHOT-FOLDER]
#
# With a working X display the program opens there and you install by hand
# (type a destination such as C:\VOK, press "Install"). Without one it runs
# on Xvfb and is driven through a whole installation into C:\VOK of the
# build's Wine prefix by tools/uidriver, leaving screenshots of the dialog
# before, during and after the installation in SCREENSHOT-FOLDER (default
# build/windows/demo/screenshots). Either way it then prints what was
# installed where.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bash tools/setup.sh

echo "=== building the Windows program"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target vok-setup uidriver

build="$root/build/windows"
work="$build/demo"
shots="$(realpath -m "${1:-$work/screenshots}")"
VOK_UIDRIVER_EXE="$build/tools/uidriver/uidriver.exe"
rm -rf "$work/setup"
mkdir -p "$work"
source tests/e2e/e2e_common.sh

echo "=== the demo distribution"
# 250 members of about 20 MB: long enough to watch the progress bar.
python3 tools/make_distribution.py "$work/setup" --setup-exe "$build/installer/vok-setup.exe" \
  --members 250 --size-mb 20

display_ok() { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }

if display_ok; then
  # The user's display: a prefix of its own, so that windows get the window
  # manager's frames (the tests' prefix turns them off).
  export VOK_WINEPREFIX="$build/demo-prefix"
  prefix="$VOK_WINEPREFIX"
  echo "=== running the setup program on $DISPLAY: install into a destination such as C:\\VOK"
  "$run" "$work/setup/vok-setup.exe" </dev/null || true
else
  prefix="$build/wineprefix"
  x11_settings
  drive >/dev/null  # starts Xvfb and the wineserver
  display="$(test_display)"
  dest_windows='C:\VOK'
  rm -rf "$prefix/drive_c/VOK"
  mkdir -p "$shots"
  rm -f "$shots"/*.png "$work"/*.ready "$work"/*.done
  echo "=== installing on Xvfb ($display), screenshots in $shots"
  # Takes each screenshot when the driver pauses for it.
  (
    for name in 1-before 2-during 3-after; do
      for _ in $(seq 1 600); do [ -e "$work/$name.ready" ] && break; sleep 0.05; done
      # During: once about half of the members are there, at once (the
      # whole installation takes well under a second).
      if [ $name = 2-during ]; then
        for _ in $(seq 1 3000); do [ -e "$prefix/drive_c/VOK/FILE0120.DAT" ] && break; sleep 0.005; done
      else
        sleep 0.5  # Wine paints the fields it was just told about a moment later
      fi
      import -window root -display "$display" "$work/root.png" >/dev/null 2>&1 &&
        convert "$work/root.png" -trim +repage "$shots/$name.png"
      : >"$work/$name.done"
    done
  ) &
  shooter=$!
  pause() { printf '%s\n' pause "$(winpath "$work/$1.ready")" "$(winpath "$work/$1.done")"; }
  mapfile -t before < <(pause 1-before)
  mapfile -t during < <(pause 2-during)
  mapfile -t after < <(pause 3-after)
  drive profile-delete "Vokatel " HomePath profile-delete "Vokatel " WindowPos \
    start "$(exe)" - wait-dialog "VOK Install V3.062" \
    set-text 307 "$dest_windows" "${before[@]}" click 1 "${during[@]}" \
    wait-box "${after[@]}" reply OK wait-box reply No wait-exit 0 >"$work/driver.log" 2>&1 ||
    { tail -n 20 "$work/driver.log"; exit 1; }
  wait "$shooter"
  rm -f "$work/root.png" "$work"/*.ready "$work"/*.done
fi

echo "=== what was installed where"
drive_c="$prefix/drive_c"
if [ -d "$drive_c/VOK" ]; then
  echo "C:\\VOK is $drive_c/VOK:"
  (cd "$drive_c/VOK" && find . -mindepth 1 \( -type d -printf '  %P/\n' -o -type f -printf '  %P  %s bytes\n' \)) |
    LC_ALL=C sort -f | sed 's|/|\\|g' | grep -v 'SAMPLES\\DATA\|^  FILE0[0-9]*\.DAT' || true
  echo "  (and $(find "$drive_c/VOK" -maxdepth 1 -name 'FILE*.DAT' | wc -l) generated FILEnnnn.DAT samples)"
  grep -a 'Path=' "$drive_c/VOK/OPTIONS/STANDARD.VPA" | sed 's/^/  OPTIONS\\STANDARD.VPA: /' || true
else
  echo "nothing in C:\\VOK ($drive_c/VOK)"
fi
menu="$(find "$drive_c/users" -maxdepth 8 -path '*Start Menu/Programs/VOK*' 2>/dev/null | head -n 20)"
[ -n "$menu" ] && printf 'Start menu:\n%s\n' "$menu"
# The entry in the system's list of installed programs, and how to remove it.
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VOK'
if entry="$("$run" reg query "$uninstall_key" </dev/null 2>/dev/null | tr -d '\r' | grep REG_)"; then
  echo "installed programs ($uninstall_key):"
  printf '%s\n' "$entry"
  echo "  remove it with: $build/wine-run.sh 'C:\VOK\UNINSTAL.EXE'"
fi
if [ -d "$shots" ] && ls "$shots"/*.png >/dev/null 2>&1; then
  echo "screenshots:"
  ls -1 "$shots"/*.png | sed 's/^/  /'
fi
"$build/wine-stop.sh"
