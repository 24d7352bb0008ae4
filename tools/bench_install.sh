#!/bin/bash
# Benchmark: a whole installation by the setup program against one
# `unpak -qq -o -d` extraction of the same archive, both under Wine, in the
# same run, for distributions of several sizes.
#
#   bash tools/bench_install.sh [runs] [members:MB ...]
#
# The distributions are the demo product with generated members
# (tools/make_distribution.py, 100 generated members to a folder, as large
# products spread their files): by default 250 members of about 20 MB,
# 2,000 of about 50 MB and 20,000 of about 150 MB. The installation is timed
# by tools/uidriver from its click on "Install" until the final message box
# shows (the listing, the one extraction run, the copies and the rest, in
# the running program); the extraction from starting unpak.exe under Wine
# until it ends, process start included. Also shown: the whole driven run of
# the installer (Wine starting the driver and the program, the dialog, the
# answers). The same installation unattended (/VERYSILENT, with its log) is
# timed like unpak, from starting the program under Wine until it ends.
# Prints, per size, the median of the runs and the ratios installation /
# unpak and unattended / unpak (goal: within 1.15x at every size, not
# growing with the member count). Needs the windows preset (vok-setup,
# uidriver, unpak).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(250:20 2000:50 20000:150)
build="$(pwd)/build/windows"
work="$build/bench-install"
VOK_UIDRIVER_EXE="$build/tools/uidriver/uidriver.exe"
source tests/e2e/e2e_common.sh
cmake --build --preset windows -j 2 --target vok-setup uidriver unpak >/dev/null

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

x11_settings
drive >/dev/null  # starts the wineserver (and Xvfb) before anything is timed

summary=()
for size in "${sizes[@]}"; do
  members="${size%%:*}" megabytes="${size#*:}"
  rm -rf "$work"
  mkdir -p "$work"
  python3 tools/make_distribution.py "$work/setup" --setup-exe "$build/installer/vok-setup.exe" \
    --members "$members" --size-mb "$megabytes" --per-folder 100 >/dev/null
  install_times=()
  whole_times=()
  unpak_times=()
  unattended_times=()
  for run_number in $(seq 1 "$runs"); do
    rm -rf "$work/vok" "$work/unpak" "$work/silent"
    start=$(seconds)
    drive wait-limit 600000 profile-delete "Vokatel " HomePath profile-delete "Vokatel " WindowPos start "$(exe)" - \
      wait-dialog "VOK Install V3.062" set-text 307 "$(winpath "$work/vok")" stopwatch click 1 wait-box stopwatch \
      reply OK wait-box reply No wait-exit 0 >"$work/driver.log" 2>&1 || { tail "$work/driver.log"; exit 1; }
    end=$(seconds)
    whole_times+=("$(elapsed "$start" "$end")")
    install_times+=("$(awk '/^uidriver: stopwatch [0-9]+ ms/ {printf "%.3f", $3 / 1000}' "$work/driver.log")")

    start=$(seconds)
    "$run" "$build/engine/unpak.exe" -qq -o "$(winpath "$work/setup/INSTALL.FIL")" -d "$(winpath "$work/unpak")" \
      </dev/null >/dev/null 2>&1
    end=$(seconds)
    unpak_times+=("$(elapsed "$start" "$end")")

    start=$(seconds)
    "$run" "$work/setup/vok-setup.exe" /VERYSILENT "/DIR=$(winpath "$work/silent")" "/LOG=$(winpath "$work/silent.log")" \
      </dev/null >/dev/null 2>&1 || { echo "the unattended installation failed: $(tail -n 3 "$work/silent.log")"; exit 1; }
    end=$(seconds)
    unattended_times+=("$(elapsed "$start" "$end")")
    echo "$members members, run $run_number: installation ${install_times[-1]} s" \
      "(whole driven run ${whole_times[-1]} s), unattended ${unattended_times[-1]} s, unpak -o ${unpak_times[-1]} s"
  done
  install_median=$(printf '%s\n' "${install_times[@]}" | median)
  unpak_median=$(printf '%s\n' "${unpak_times[@]}" | median)
  whole_median=$(printf '%s\n' "${whole_times[@]}" | median)
  unattended_median=$(printf '%s\n' "${unattended_times[@]}" | median)
  files=$(find "$work/unpak" -type f | wc -l)
  installed=$(find "$work/vok" -type f | wc -l)
  summary+=("$(printf '%6d members %4s MB: installation %6.2f s (whole driven run %6.2f s), unattended %6.2f s, unpak -o %6.2f s (%d files; installed %d) | ratios installation %s, unattended %s' \
    "$members" "$megabytes" "$install_median" "$whole_median" "$unattended_median" "$unpak_median" "$files" "$installed" \
    "$(ratio "$install_median" "$unpak_median")" "$(ratio "$unattended_median" "$unpak_median")")")
done
"$build/wine-stop.sh" >/dev/null 2>&1 || true
echo "median of $runs runs:"
printf '%s\n' "${summary[@]}"
