# Shared by the end-to-end scripts (sourced): driving programs under the
# build's Wine with tools/uidriver. The sourcing script sets `build` (the
# build tree), `work` (its case directory) and VOK_UIDRIVER_EXE.
run="$build/wine-run.sh"

# A command that fails outside a case's own checks ends the script under
# set -e without a word: name it, its status and where it stands.
set -E
trap 'echo "FAIL: \"$BASH_COMMAND\" ended with status $? (${BASH_SOURCE[0]##*/} line $LINENO)" >&2' ERR

# Wine sees the Unix root as drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# A Windows path as a Unix one: drive Z: by the same rule; another drive
# through winepath, asked again when it answers nothing (a Wine process can
# fail to start on a loaded machine, and an empty answer reads as "absent").
unix_path() {
  local tail answer tries
  case "$1" in
    [Zz]:\\*) tail="${1:2}"; printf '%s' "${tail//\\//}"; return ;;
  esac
  for tries in 1 2 3; do
    answer="$("$run" winepath -u "$1" </dev/null 2>/dev/null | tr -d '\r')" || true
    [ -n "$answer" ] && break
  done
  printf '%s' "$answer"
}

exe() { winpath "$work/setup/vok-setup.exe"; }

drive() {  # uidriver steps...
  "$run" "$VOK_UIDRIVER_EXE" "$@" </dev/null
}

# No window manager runs on the test display. Wine then waits two seconds
# for one whenever a window is hidden, and draws no captions: tell it once
# per prefix that its windows are neither managed nor decorated.
x11_settings() {
  local prefix="${VOK_WINEPREFIX:-$build/wineprefix}"
  [ -f "$prefix/.vok-e2e-x11" ] && return
  drive >/dev/null  # makes the prefix
  for value in Managed Decorated; do
    "$run" reg add 'HKCU\Software\Wine\X11 Driver' /v $value /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  done
  : >"$prefix/.vok-e2e-x11"
}

# lnkinfo's field of a shortcut ("Local path", "Command line arguments",
# "Working directory", "Icon location", "Description"), or nothing.
lnk_field() {  # file field
  lnkinfo "$1" 2>/dev/null | sed -n "s/^\t$2[[:space:]]*: //p" | head -n 1
}

no_profile_entry() { drive profile-delete "Vokatel " WindowPos; }

# The X display the programs run on: the user's, else the build's Xvfb.
test_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    printf '%s' "$DISPLAY"
  else
    cat "$build/wine-state/display"
  fi
}
