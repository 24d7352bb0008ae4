#!/bin/bash
# Members beyond 4 GiB, for real: not part of the test command (it writes
# and reads several GiB). Python's zipfile makes two archives in a work
# folder:
#   deflated.zip  one deflated member of 4 GiB + 1 MiB (a few MiB of
#                 archive), then a small member
#   stored.zip    (unless --no-stored) the same member stored, so that the
#                 small member behind it has a local header offset above
#                 4 GiB (about 4.1 GiB of disk for the archive)
# For each: `unpak -l` must show the true size, `unpak -t` must pass, and
# the big member piped through `unpak -p` must have the right length and
# SHA-256; the wall time of each step is printed.
#
# Usage: tools/bench_zip64.sh [--no-stored] [work folder]   (default /tmp/vok_zip64)
set -euo pipefail
cd "$(dirname "$0")/.."
stored=1
if [ "${1:-}" = "--no-stored" ]; then stored=0; shift; fi
work=${1:-/tmp/vok_zip64}
cmake --preset native >/dev/null
cmake --build --preset native -j2 --target unpak >/dev/null
unpak=$PWD/build/native/engine/unpak
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$stored" <<'PY'
import hashlib, os, sys, zipfile
work, stored = sys.argv[1], sys.argv[2] == "1"
size = (4 << 30) + (1 << 20)
block = bytes((i * 131 + (i >> 9)) & 0xFF for i in range(1 << 20))  # 1 MiB, compresses well
digest = hashlib.sha256()
for _ in range(size >> 20):
    digest.update(block)
with open(os.path.join(work, "expected"), "w") as f:
    f.write(f"{size} {digest.hexdigest()}\n")
kinds = [("deflated", zipfile.ZIP_DEFLATED)] + ([("stored", zipfile.ZIP_STORED)] if stored else [])
for kind, method in kinds:
    with zipfile.ZipFile(os.path.join(work, kind + ".zip"), "w", method, compresslevel=1) as z:
        info = zipfile.ZipInfo("big.bin", date_time=(2024, 1, 2, 3, 4, 6))
        info.compress_type = method
        with z.open(info, "w", force_zip64=True) as out:
            for _ in range(size >> 20):
                out.write(block)
        z.writestr("after.txt", b"behind the big member\n")
PY
read -r size sha <"$work/expected"
status=0
for kind in deflated stored; do
  archive="$work/$kind.zip"
  [ -f "$archive" ] || continue
  echo "=== $kind.zip ($(stat -c %s "$archive") bytes)"
  start=$(date +%s.%N)
  listing=$("$unpak" -l "$archive")
  echo "$listing"
  echo "$listing" | grep -qE "(^| )$size .*big.bin" || { echo "FAIL: listing does not show $size bytes"; status=1; }
  "$unpak" -t "$archive" || { echo "FAIL: unpak -t"; status=1; }
  mid=$(date +%s.%N)
  read -r length got < <("$unpak" -p "$archive" big.bin | python3 -c '
import hashlib, sys
h, n = hashlib.sha256(), 0
while chunk := sys.stdin.buffer.read(1 << 20):
    h.update(chunk)
    n += len(chunk)
print(n, h.hexdigest())')
  end=$(date +%s.%N)
  [ "$length" = "$size" ] && [ "$got" = "$sha" ] || { echo "FAIL: -p gave $length bytes, sha256 $got"; status=1; }
  [ "$("$unpak" -p "$archive" after.txt)" = "behind the big member" ] || { echo "FAIL: after.txt"; status=1; }
  printf 'list + test %.1f s, extract to a pipe %.1f s (%s bytes, sha256 ok)\n' \
    "$(echo "$mid - $start" | bc)" "$(echo "$end - $mid" | bc)" "$length"
done
exit $status
