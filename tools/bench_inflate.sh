#!/bin/bash
# Inflate benchmark: the engine's inflate in memory against zlib (and
# libdeflate for reference) on mixed data and on text only, then
# whole-process test and extraction with `unpak` against 7z and bsdtar on a
# 100 MiB deflated member, an archive of 5000 small deflated files and one of
# 5,050 files in 50 folders: median wall times (the commands taking turns), the ratios, peak
# RSS (/usr/bin/time) and the system calls per member of the small-file
# extractions (strace). All data is made deterministically.
#
# Usage: tools/bench_inflate.sh [--baseline UNPAK] [MiB] [runs]   (defaults 100 and 5)
# With --baseline, another build of unpak (an earlier commit's, say) is
# measured beside this one in the whole-process rows, in the same run.
# Builds the native preset's unpak and bench_inflate first. Work files go to
# /dev/shm/vok_bench.PID (removed at the end). Compare figures only within a run.
set -euo pipefail
cd "$(dirname "$0")/.."
baseline=
if [ "${1:-}" = "--baseline" ]; then baseline=$(realpath "$2"); shift 2; fi
mib=${1:-100}
runs=${2:-5}
build=build/native
cmake --preset native >/dev/null
cmake --build --preset native -j2 --target unpak bench_inflate >/dev/null
unpak=$PWD/$build/engine/unpak
bench=$PWD/$build/tools/bench/bench_inflate
work=/dev/shm/vok_bench.$$  # per run: another checkout may be benchmarking at the same time
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

echo "=== inflate in memory (processor time), mixed data"
"$bench" "$mib" "$runs" all mixed | tee "$work/in_memory.txt"
echo
echo "=== inflate in memory (processor time), text only"
"$bench" "$mib" "$runs" all text

echo
echo "=== making the archives"
"$bench" --write-data "$work/mixed.bin" "$mib"
python3 - "$work" <<'PY'
import os, random, sys, zipfile
work = sys.argv[1]
with zipfile.ZipFile(os.path.join(work, "big.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    info = zipfile.ZipInfo("mixed.bin", date_time=(2020, 1, 2, 3, 4, 6))
    info.compress_type = zipfile.ZIP_DEFLATED
    with open(os.path.join(work, "mixed.bin"), "rb") as f, z.open(info, "w", force_zip64=False) as out:
        while True:
            chunk = f.read(1 << 20)
            if not chunk:
                break
            out.write(chunk)
os.remove(os.path.join(work, "mixed.bin"))
rng = random.Random(4)
words = [b"the ", b"window ", b"inflate ", b"of ", b"a ", b"zip ", b"member\n", b"data, ", b"VOK ", b"Setup "]
with zipfile.ZipFile(os.path.join(work, "small.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for i in range(5000):
        size = rng.randrange(200, 12000)
        data = b"".join(rng.choice(words) for _ in range(size // 5))[:size]
        info = zipfile.ZipInfo(f"d{i // 100:02d}/f{i:04d}.txt", date_time=(2020, 1, 2, 3, 4, 6))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)
# 5,050 files of 1 to 20 KiB in 50 folders, 101 to a folder, of mixed text
# and binary (a product's tree), with Unix permissions.
rng = random.Random(5)
with zipfile.ZipFile(os.path.join(work, "folders.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for i in range(5050):
        size = rng.randrange(1024, 20 * 1024)
        if i % 3 == 0:
            data = bytes(rng.randrange(256) if rng.random() < 0.3 else 0 for _ in range(size))
        else:
            data = b"".join(rng.choice(words) for _ in range(size // 5))[:size]
        info = zipfile.ZipInfo(f"folder{i // 101:02d}/file{i:04d}.dat", date_time=(2021, 5, 6, 7, 8, 10))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = 0o100644 << 16
        z.writestr(info, data)
PY
ls -l "$work"/*.zip | awk '{print $5, $9}'

# measure NAME PREPARE LABEL CMD [LABEL CMD...]: median wall times and the
# ratio of each command's time to the first command's (above 1: unpak is
# faster). The commands take turns, one run each per round (after one round
# of warm-up), so that a machine whose speed drifts during the measurement
# weighs on all of them alike; PREPARE runs before every run, untimed.
measure() {
  local name=$1 prepare=$2
  shift 2
  python3 - "$work/$name.json" "$runs" "$prepare" "$@" <<'PY'
import json, shlex, statistics, subprocess, sys, time
out, runs, prepare = sys.argv[1], int(sys.argv[2]), sys.argv[3]
pairs = list(zip(sys.argv[4::2], sys.argv[5::2]))
times = {label: [] for label, _ in pairs}
codes = {label: [] for label, _ in pairs}
for round_ in range(runs + 1):
    # Each round starts one command later, so no command always runs first.
    for i in range(len(pairs)):
        label, command = pairs[(i + round_) % len(pairs)]
        subprocess.run(["bash", "-c", prepare], check=False)
        start = time.perf_counter()
        code = subprocess.run(shlex.split(command), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
        if round_ > 0:
            times[label].append(elapsed)
            codes[label].append(code)
results = [{"command": label, "median": statistics.median(times[label]), "exit_codes": codes[label]} for label, _ in pairs]
json.dump({"results": results}, open(out, "w"))
base = results[0]["median"]
for r in results:
    note = "   (failed)" if any(c != 0 for c in r["exit_codes"]) else ""
    print(f"  {r['command']:22s} {r['median']:8.3f} s   ratio {r['median'] / base:5.2f}{note}")
PY
}
rss() {  # peak resident set size of one run, in KiB
  /usr/bin/time -f %M "$@" >/dev/null 2>"$work/rss" || true
  tail -n 1 "$work/rss"
}

for archive in big small folders; do
  zip=$work/$archive.zip
  out=$work/out
  echo
  echo "=== $archive.zip: test, median wall time of $runs runs (ratio: time / unpak's time)"
  before_t=() before_x=()
  if [ -n "$baseline" ]; then
    before_t=("baseline -t" "$baseline -t -qq $zip")
    before_x=("baseline -qq -o -d" "$baseline -qq -o $zip -d $out")
  fi
  measure "${archive}_test" "true" "unpak -t" "$unpak -t -qq $zip" "${before_t[@]}" "7z t" "7z t $zip"
  echo "=== $archive.zip: extraction to /dev/shm"
  measure "${archive}_x" "rm -rf $out && mkdir -p $out" "unpak -qq -o -d" "$unpak -qq -o $zip -d $out" \
    "${before_x[@]}" "7z x" "7z x -y -o$out $zip" "bsdtar -xf" "bsdtar -xf $zip -C $out"
  echo "  peak RSS (KiB): unpak -t $(rss "$unpak" -t -qq "$zip")," \
    "unpak -d $(rm -rf "$out"; mkdir -p "$out"; rss "$unpak" -qq -o "$zip" -d "$out")," \
    "7z t $(rss 7z t "$zip"), 7z x $(rm -rf "$out"; mkdir -p "$out"; rss 7z x -y -o"$out" "$zip")," \
    "bsdtar $(rm -rf "$out"; mkdir -p "$out"; rss bsdtar -xf "$zip" -C "$out")"
  rm -rf "$out"
  if [ "$archive" = big ]; then
    # The whole process against decoding the same stream in memory (the
    # engine's figure above, this run): what the program costs around its decoder.
    python3 - "$work" "$mib" <<'PY'
import json, re, sys
work, mib = sys.argv[1], int(sys.argv[2])
rate = float(re.search(r"engine inflate \(with CRC-32\)\s+([0-9.]+) MB/s", open(f"{work}/in_memory.txt").read()).group(1))
decode = mib * 1048576 / 1e6 / rate
for name, label in (("big_test", "unpak -t"), ("big_x", "unpak -qq -o -d")):
    median = json.load(open(f"{work}/{name}.json"))["results"][0]["median"]
    print(f"  {label:22s} {median:8.3f} s   in-memory decode {decode:.3f} s   ratio {median / decode:5.2f}")
PY
  fi
done

# System calls per member of the small-file extractions, call by call
# (strace -c -f; fewer is better). Skipped without strace.
if command -v strace >/dev/null; then
  for archive in small folders; do
    zip=$work/$archive.zip
    out=$work/out
    members=$(python3 -c "import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).infolist()))" "$zip")
    for tool in unpak bsdtar; do
      rm -rf "$out" && mkdir -p "$out"
      if [ "$tool" = unpak ]; then
        strace -c -f -o "$work/strace" "$unpak" -qq -o "$zip" -d "$out" >/dev/null 2>&1
      else
        strace -c -f -o "$work/strace" bsdtar -xf "$zip" -C "$out" >/dev/null 2>&1
      fi
      python3 - "$work/strace" "$members" "$archive.zip" "$tool" <<'PY'
import sys
path, members, archive, tool = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
calls = {}
for line in open(path):
    f = line.split()
    if len(f) >= 5 and f[0][0].isdigit() and f[-1] != "total":
        calls[f[-1]] = int(f[3])
total = sum(calls.values())
top = ", ".join(f"{name} {n / members:.2f}" for name, n in sorted(calls.items(), key=lambda c: -c[1]) if n / members >= 0.05)
print(f"=== {archive}, {tool}: {total / members:.1f} system calls per member ({top})")
PY
    done
  done
  rm -rf "$work/out"
fi
