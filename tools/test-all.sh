#!/bin/bash
# Everything on a fresh Debian machine: packages, all three presets built,
# every test run (the Windows tests under Wine, with Xvfb when no display works).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

# The Windows tests start Xvfb and a wineserver for build/windows (through
# its wine-run.sh). Whatever way this script ends (failure, Ctrl-C, kill), it
# ends those two, and only if it started them: a display or server that was
# already running before is left alone.
wine_build=build/windows
wine_prefix="${VOK_WINEPREFIX:-$PWD/$wine_build/wineprefix}"
xvfb_pid_file="$wine_build/wine-state/xvfb.pid"
live_xvfb() {  # the pid of the build's Xvfb when it runs
  [ -f "$xvfb_pid_file" ] || return 1
  local pid
  pid=$(cat "$xvfb_pid_file")
  kill -0 "$pid" 2>/dev/null && echo "$pid"
}
wineserver_runs() {  # the prefix's server socket exists (named after the prefix's device and inode;
                    # under /tmp/.wine-UID, or a /tmp/wine-XXXXXX directory of its own)
  [ -d "$wine_prefix" ] || return 1
  local name socket
  name=$(printf 'server-%x-%x' $(stat -c '%d %i' "$wine_prefix"))
  for socket in "/tmp/.wine-$(id -u)/$name/socket" /tmp/wine-*/"$name"/socket; do
    [ -S "$socket" ] && return 0
  done
  return 1
}
xvfb_before=$(live_xvfb || true)
server_before=no
wineserver_runs && server_before=yes
end_wine() {
  if [ "$server_before" = no ] && [ -d "$wine_prefix" ]; then
    WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true
  fi
  local pid
  pid=$(live_xvfb || true)
  if [ -n "$pid" ] && [ "$pid" != "$xvfb_before" ]; then
    kill "$pid" 2>/dev/null || true
    rm -f "$xvfb_pid_file" "$wine_build/wine-state/display"
  fi
}
trap end_wine EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

jobs=$(nproc)
werror=-DVOK_WERROR=${VOK_WERROR:-ON}
status=0
for preset in native native-asan windows; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" "$werror" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in native native-asan windows; do
  echo "=== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
end_wine

# Fuzz smoke: the seeds replayed as tests, then every target mutating for a
# share of about 50 seconds in all (from a scratch copy of its seeds). The
# mutations follow a fixed seed, so a failure here replays on any machine (a
# slower one runs a prefix of the same sequence); finding new faults is the
# long runs' job (README, Fuzzing).
echo "=== fuzz: configure, build, seeds and a short run of each target"
cmake --preset fuzz "$werror" >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz || status=1
mapfile -t fuzzers < <(find build/fuzz/tests/fuzz -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
if [ ${#fuzzers[@]} -gt 0 ]; then
  share=$(( 50 / ${#fuzzers[@]} ))
  [ "$share" -lt 5 ] && share=5
  for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer")
    scratch=$(mktemp -d)
    echo "--- $name: ${share}s"
    rc=0
    "$fuzzer" -seed=1 -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/$name-" "$scratch" "build/fuzz/tests/fuzz/seeds/$name" >"$scratch.log" 2>&1 || rc=$?
    grep -E '^(stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|Test unit written)' "$scratch.log" || true
    [ "$rc" -eq 0 ] || { tail -n 40 "$scratch.log"; echo "$name: failed (exit $rc)"; status=1; }
    rm -f "$scratch.log"
    rm -rf "$scratch"
  done
fi
exit $status
