#!/bin/bash
# Fails when a program carries a test seam: the environment names that switch
# one on (VOK_SYSVALUE_<n>) or the seams' own functions (the builds keep
# their symbols). Products must pass; CTest also runs it on a test program,
# expecting it to fail, so that the check itself is known to see seams.
#
# usage: check_no_seams.sh PROGRAM...
set -u
markers=(VOK_SYSVALUE_ os_TestOverrideSysValue fault_strikes)
status=0
for program in "$@"; do
  [ -f "$program" ] || { echo "$program: no such file" >&2; status=2; continue; }
  for marker in "${markers[@]}"; do
    if grep -a -q -F "$marker" "$program"; then
      echo "$program: test seam found ($marker)"
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "no test seams in: $*"
exit $status
