#!/bin/bash
# End-to-end cases of the silent run's progress window under Wine, shown by
# progress_probe.exe (tests/e2e/progress_probe.cpp) and driven by uidriver:
# progress_e2e.sh CASE
#   window_languages  caption, button, status line and bar in each language;
#                     "Cancel" ends the probe's waiting worker; a screenshot of
#                     each as build/screenshots/progress-LANGUAGE.png
#   boxes             the worker's information and error boxes and its Yes/No
#                     question, made over the window and answered
#   no_cancel         without a Cancel button: hidden, and the close box does
#                     not stop the worker
set -eu
case_name="$1"
build="${VOK_BUILD_DIR:?}"
source "$(dirname "$0")/e2e_common.sh"
work="$build/e2e/progress_$case_name"
shots="$build/screenshots"
rm -rf "$work"
mkdir -p "$work" "$shots"
probe="$(winpath "${VOK_PROGRESS_PROBE_EXE:?}")"
status='Extracting OPTIONS\STANDARD.VPA'

x11_settings

case "$case_name" in
  window_languages)
    display="$(test_display)"
    for entry in "0:VOK Install V3.062:Cancel:english" "1:VOK Installation V3.062:Abbruch:german" \
      "2:Installation de VOK V3.062:Annuler:french"; do
      IFS=: read -r language caption cancel name <<<"$entry"
      rm -f "$work/ready" "$work/done"
      (
        for _ in $(seq 1 300); do [ -e "$work/ready" ] && break; sleep 0.05; done
        import -window root -display "$display" "$work/root.png" >/dev/null 2>&1 &&
          convert "$work/root.png" -trim +repage "$shots/progress-$name.png"
        : >"$work/done"
      ) &
      drive start-with "$probe" - "$language 1 wait" wait-dialog "$caption" expect-windows 1 \
        expect-text 2 "$cancel" expect-enabled 2 1 expect-visible 2 1 wait-text 309 "$status" \
        expect-bar 308 7 pause "$(winpath "$work/ready")" "$(winpath "$work/done")" \
        click 2 wait-exit 4
      wait
      [ -s "$shots/progress-$name.png" ] || { echo "no screenshot for $name"; exit 1; }
      echo "screenshot: $shots/progress-$name.png"
    done
    ;;
  boxes)
    drive start-with "$probe" - "0 1 info" wait-dialog "VOK Install V3.062" wait-box \
      expect-box-title "Information" \
      expect-box-text "All files processed - installation complete (VOK was added to your start menu)" \
      expect-box-buttons OK expect-windows 2 answer OK wait-exit 0 \
      start-with "$probe" - "1 1 error" wait-dialog "VOK Installation V3.062" wait-box \
      expect-box-title "Fehler" expect-box-buttons OK answer OK wait-exit 0 \
      start-with "$probe" - "0 1 ask" wait-dialog "VOK Install V3.062" wait-box \
      expect-box-buttons "Yes|No" answer Yes wait-exit 1 \
      start-with "$probe" - "0 1 ask" wait-dialog "VOK Install V3.062" wait-box answer No wait-exit 0
    ;;
  no_cancel)
    drive start-with "$probe" - "0 0 ask" wait-dialog "VOK Install V3.062" expect-visible 2 0 \
      close wait-box expect-windows 2 answer Yes wait-exit 1
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
