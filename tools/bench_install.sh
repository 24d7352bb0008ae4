#!/bin/bash
# Benchmark: a whole installation by the setup program against one `unpak -o`
# extraction of the same archive, both under Wine, in the same run.
#
#   bash tools/bench_install.sh [runs]
#
# The archive is the demo distribution with 250 members of about 20 MB
# (tools/make_distribution.py). The installation is timed from starting
# vok-setup.exe (driven by tools/uidriver on the build's display or Xvfb)
# until it ends (its two final boxes answered by the driver at once), the
# extraction from starting unpak.exe until it ends; both include starting a
# Windows process under Wine. Prints
# the median of the runs of each and their ratio (goal: the installer within
# 3x of unpak). Needs the windows preset built (vok-setup, uidriver, unpak).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
build="$(pwd)/build/windows"
work="$build/bench-install"
VOK_UIDRIVER_EXE="$build/tools/uidriver/uidriver.exe"
source tests/e2e/e2e_common.sh
cmake --build --preset windows -j 2 --target vok-setup uidriver unpak >/dev/null

rm -rf "$work"
mkdir -p "$work"
python3 tools/make_distribution.py "$work/setup" --setup-exe "$build/installer/vok-setup.exe" \
  --members 250 --size-mb 20
x11_settings
drive >/dev/null  # starts the wineserver (and Xvfb) before anything is timed

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

install_times=()
unpak_times=()
for run_number in $(seq 1 "$runs"); do
  rm -rf "$work/vok" "$work/unpak"
  start=$(seconds)
  drive profile-delete "Vokatel " HomePath profile-delete "Vokatel " WindowPos start "$(exe)" - \
    wait-dialog "VOK Install V3.062" set-text 307 "$(winpath "$work/vok")" click 1 wait-box reply OK \
    wait-box reply No wait-exit 0 >"$work/driver.log" 2>&1 || { tail "$work/driver.log"; exit 1; }
  end=$(seconds)
  install_times+=("$(elapsed "$start" "$end")")

  start=$(seconds)
  "$run" "$build/engine/unpak.exe" -qq -o "$(winpath "$work/setup/INSTALL.FIL")" -d "$(winpath "$work/unpak")" \
    </dev/null >/dev/null 2>&1
  end=$(seconds)
  unpak_times+=("$(elapsed "$start" "$end")")
  echo "run $run_number: installation ${install_times[-1]} s, unpak -o ${unpak_times[-1]} s"
done
"$build/wine-stop.sh" >/dev/null 2>&1 || true

install_median=$(printf '%s\n' "${install_times[@]}" | median)
unpak_median=$(printf '%s\n' "${unpak_times[@]}" | median)
files=$(find "$work/unpak" -type f | wc -l)
printf 'median of %d runs: installation %.2f s, unpak -o %.2f s (%d files), ratio %.2f\n' "$runs" \
  "$install_median" "$unpak_median" "$files" "$(awk -v a="$install_median" -v b="$unpak_median" 'BEGIN {print a / b}')"
