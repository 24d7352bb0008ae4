#!/bin/bash
# Unattended installations under Wine: unattended_e2e.sh CASE
#
# The setup program (with the test seams) started with a command line:
# /VERYSILENT and /SILENT installations, their exit codes from real causes,
# the log every run writes, and the rollback that puts an unattended run's
# changes back when it fails or is cancelled.
set -eu
case_name="$1"
build="${VOK_BUILD_DIR:?}"
work="$build/e2e/unattended_$case_name"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/e2e_common.sh"
source "$(dirname "$0")/install_common.sh"

aborted="Installation aborted - VOK wasn't installed successfully!"

# Each line of the log is "YYYY-MM-DD HH:MM:SS  event".
expect_log_well_formed() {
  local bad
  bad="$(grep -cvE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  .' "$log" || true)"
  [ "$bad" -eq 0 ] || fail "$bad malformed log lines: $(grep -vE '^[0-9]{4}-' "$log" | head -n 3)"
}

d="$(winpath "$dest")"

case "$case_name" in
  verysilent_fresh)
    # No window at all: the product installed as the dialog installs it,
    # the Start-menu folder made, exit code 0, and a log that tells each
    # member and each file with its size and CRC.
    distribution
    folder="$(program_folder)"
    rm -rf "$folder"
    very_silent 0 "/DIR=\"$d\""
    expect_sample_product
    expect_paths_rewritten "$dest/OPTIONS/STANDARD.VPA" 'VPA3.06' 'CapturePath="LOG"' 'OptsPath="OPTIONS"'
    [ "$(find "$folder" -name '*.LNK' | wc -l)" -eq 12 ] || fail "shortcuts: $(ls "$folder" 2>&1)"
    [ -z "$(find "$dest" -iname '~VOKUN*')" ] || fail "the staging folder is left"
    expect_log_well_formed
    log_has "destination: $d"
    log_has "member VOK.EXE -> $d: installed"
    log_has "file created: $d\\VOK.EXE ($(stat -c %s "$dest/VOK.EXE") bytes, CRC-32 $(python3 -c 'import sys,zlib; print("%08x" % zlib.crc32(open(sys.argv[1],"rb").read()))' "$dest/VOK.EXE"))"
    log_has "folder created: $d\\OPTIONS"
    log_has "message (information): All files processed"
    log_has "outcome: exit code 0"
    members=$(python3 -c 'import sys,zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))' "$work/setup/INSTALL.FIL")
    [ "$(grep -c ' member .* -> ' "$log")" -eq "$members" ] || fail "member lines: $(grep -c ' member ' "$log") of $members"
    # One listing (standard output, in the trace's file): the check's, which the worker takes.
    [ "$(grep -c '^Archive:  INSTALL.FIL$' "$trace_log")" -eq 1 ] || fail "the archive was not listed once"
    ;;
  verysilent_upgrade_yes | verysilent_upgrade_no)
    # An upgrade in place named by /EXISTING: the overwrite questions are
    # answered by /OVERWRITEOPTIONS, never shown. Yes keeps backups of the
    # replaced option files; no (the default) leaves the user's files.
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    old="$work/old"
    o="$(winpath "$old")"
    dest="$old"
    vpa_before="$(cat "$old/OPTIONS/STANDARD.VPA")"
    if [ "$case_name" = verysilent_upgrade_yes ]; then
      very_silent 0 "/DIR=\"$o\" /EXISTING=\"$o\" /OVERWRITEOPTIONS=yes"
      [ "$(cat "$old/OPTIONS/STANDARD.0PA")" = "$vpa_before" ] || fail "STANDARD.0PA is not the earlier options file"
      expect_content "$old/SCRIPT/VOKEVENT.0RX" "/* earlier events */" "say 'mine'"
      same_file "$old/OPTIONS/STANDARD.TRF" OPTIONS/STANDARD.TRF
      log_has "-> Yes (/OVERWRITEOPTIONS)"
      log_has "file created: $o\\OPTIONS\\STANDARD.0PA"
      log_has "message (information): All intentionally overwritten files were backed up"
    else
      very_silent 0 "/DIR=\"$o\" /EXISTING=\"$o\""
      expect_absent "$old/OPTIONS" STANDARD.0PA STANDARD.0OK
      expect_absent "$old/SCRIPT" VOKEVENT.0RX
      expect_content "$old/SCRIPT/VOKEVENT.VRX" "/* earlier events */" "say 'mine'"
      expect_content "$old/OPTIONS/STANDARD.TRF" "earlier charges 3.00"
      log_has "-> No (/OVERWRITEOPTIONS)"
      log_has "member OPTIONS/STANDARD.TRF -> $o\\OPTIONS: the existing file was kept"
    fi
    log_has "earlier installation: $o"
    log_has "earlier version: 3.00"
    log_has "outcome: exit code 0"
    ;;
  silent_progress)
    # /SILENT: the progress window instead of the dialog (kept as a
    # screenshot halfway), the status line and the bar as the dialog's, the
    # boxes shown.
    distribution
    shots="$build/screenshots"
    mkdir -p "$shots"
    display="$(test_display)"
    rm -f "$work/ready" "$work/done" "$shots/silent-progress.png"
    (
      for _ in $(seq 1 600); do [ -e "$work/ready" ] && break; sleep 0.05; done
      import -window root -display "$display" "$work/root.png" >/dev/null 2>&1 &&
        convert "$work/root.png" -trim +repage "$shots/silent-progress.png"
      : >"$work/done"
    ) &
    # Each file takes a quarter of a second longer to create: the window
    # is caught halfway.
    start_with "/SILENT /DIR=\"$d\" /LOG=\"$(winpath "$log")\""
    install_run "${first_run[@]}" env VOK_SLOW_CREATE_MS=250 "${start_args[@]}" wait-dialog "VOK Install V3.062" \
      expect-visible 2 1 wait-line "$(winpath "$ui_log")" "label 309: README.TXT" \
      pause "$(winpath "$work/ready")" "$(winpath "$work/done")" \
      wait-box expect-box-text "${all_done[0]}" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    wait
    [ -s "$shots/silent-progress.png" ] || fail "no screenshot"
    echo "screenshot: $shots/silent-progress.png"
    expect_sample_product
    grep -q '^label 309: VOK.EXE$' "$ui_log" || fail "the status line never showed VOK.EXE"
    grep -q '^progress: 100$' "$ui_log" || fail "the bar never reached 100"
    sed -i 's/\r$//' "$log"
    log_has "question: Do you want to read VOK's DOC-files"
    ;;
  bad_option)
    # A command line that cannot be followed installs nothing and ends
    # with 1: an unknown option (no box with /VERYSILENT, the reason in
    # the log), /SILENT without /DIR (the usage in a box).
    distribution
    very_silent 1 "/DIR=\"$d\" /BOGUS"
    log_has "command line refused: unknown option /BOGUS"
    log_has "outcome: exit code 1"
    start_with "/SILENT"
    install_run "${first_run[@]}" "${start_args[@]}" wait-box expect-box-title "VOK Setup" \
      expect-box-line-has 1 "/DIR" reply OK wait-exit 1
    [ ! -e "$dest" ] || fail "something was installed"
    ;;
  no_archive)
    distribution
    rm "$work/setup/INSTALL.FIL"
    very_silent 2 "/DIR=\"$d\""
    log_has "message (error): "
    log_has "outcome: exit code 2"
    [ ! -e "$dest" ] || fail "something was installed"
    ;;
  refused)
    # The dialog's checks, with its messages in the log: a destination too
    # long for the members' paths, then a relative one. Nothing written.
    distribution
    long_dest 240
    very_silent 3 "/DIR=\"$(winpath "$dest")\""
    log_has "a path longer than 259 characters"
    [ ! -e "$dest" ] || fail "something was written below the long destination"
    very_silent 3 '/DIR="sub\VOK"'
    log_has "sub\\VOK is not a complete path"
    [ ! -e "$work/setup/sub" ] || fail "something was written below the setup folder"
    ;;
  damaged_rollback)
    # An upgrade in place whose fifteenth member is damaged, after option
    # files were replaced (with backups) and members created: every change
    # is undone and the earlier installation is as it was, byte for byte.
    distribution --damage SAMPLES/WELCOME.TXT
    earlier "$work/old" --layout keyed --version 3.00
    old="$work/old"
    o="$(winpath "$old")"
    before="$(snapshot "$old")"
    very_silent 4 "/DIR=\"$o\" /EXISTING=\"$o\" /OVERWRITEOPTIONS=yes"
    after="$(snapshot "$old")"
    [ "$after" = "$before" ] || fail "not restored: $(diff <(echo "$before") <(echo "$after") | head -n 20)"
    log_has "file replaced: $o\\OPTIONS\\STANDARD.VPA"
    log_has "member SAMPLES/WELCOME.TXT -> $o: failed"
    log_has "rollback: restored $o\\OPTIONS\\STANDARD.VPA"
    log_has "rollback: complete"
    log_has "message (error): An error occurred during install - installation aborted!"
    log_has "outcome: exit code 4"
    ;;
  full_disk_rollback)
    # The disk fills up halfway through an upgrade in place (the seams'
    # full-disk fault, after the engine's sixth write; the log is written
    # on): the member that fails and everything before it are undone.
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    old="$work/old"
    o="$(winpath "$old")"
    before="$(snapshot "$old")"
    run_env=(env VOK_FAULT_FULL_DISK=6)
    very_silent 4 "/DIR=\"$o\" /EXISTING=\"$o\" /OVERWRITEOPTIONS=yes"
    after="$(snapshot "$old")"
    [ "$after" = "$before" ] || fail "not restored: $(diff <(echo "$before") <(echo "$after") | head -n 20)"
    grep -q ': failed (engine result 50)' "$log" || fail "no member failed for a full disk: $(grep ' member ' "$log" | tail -n 2)"
    log_has "rollback: complete"
    log_has "outcome: exit code 4"
    ;;
  full_disk_fresh)
    # The disk fills up in the middle of a new installation of 250 members,
    # whose files are written and finished behind the decoder: the failure
    # is found a few members later, and still every file the run made goes,
    # those finished after the failed one included.
    distribution --members 250 --size-mb 20
    run_env=(env VOK_FAULT_FULL_DISK=60)
    very_silent 4 "/DIR=\"$d\""
    if [ -d "$dest" ]; then
      left="$(find "$dest" -mindepth 1 | head -n 5)"
      [ -z "$left" ] || fail "left after the rollback: $left"
    fi
    grep -q ': failed (engine result 50)' "$log" || fail "no member failed for a full disk: $(grep ' member ' "$log" | tail -n 2)"
    grep -q 'write error (disk full?)' "$log" || fail "the log does not say which file met the full disk"
    created=$(grep -c ' file created: ' "$log" || true)
    [ "$created" -gt 10 ] || fail "only $created files were recorded before the full disk"
    log_has "rollback: complete"
    log_has "outcome: exit code 4"
    ;;
  cancel_rollback)
    # Cancel in the progress window while the members are extracted: the
    # run stops after the current member and removes everything it made.
    distribution --members 250 --size-mb 20
    start_with "/SILENT /DIR=\"$d\" /LOG=\"$(winpath "$log")\""
    install_run "${first_run[@]}" "${start_args[@]}" wait-dialog "VOK Install V3.062" \
      wait-line "$(winpath "$ui_log")" "label 309: SAMPLES/DATA/FILE0020.DAT" click 2 \
      wait-box expect-box-text "$aborted" reply OK wait-exit 5
    [ ! -e "$dest" ] || fail "the cancelled installation left $(find "$dest" | head -n 5)"
    sed -i 's/\r$//' "$log"
    log_has "rollback: removed $d\\VOK.EXE"
    log_has "rollback: removed folder $d"
    log_has "outcome: exit code 5"
    ;;
  killed)
    # A run killed halfway leaves a log that reads up to its last event:
    # whole lines, the members done so far, no outcome.
    distribution --members 250 --size-mb 5
    (drive "${first_run[@]}" env VOK_SLOW_CREATE_MS=40 start-with "$(exe)" - \
      "/VERYSILENT /DIR=\"$d\" /LOG=\"$(winpath "$log")\"" wait-exit 0 >/dev/null 2>&1 || true) &
    driver=$!
    for _ in $(seq 1 600); do
      [ -f "$log" ] && [ "$(grep -c ' member .*: installed' "$log" || true)" -ge 20 ] && break
      sleep 0.05
    done
    pkill -9 -f 'vok-setup.exe /VERYSILENT' || fail "no installation to kill"
    wait $driver || true
    sed -i 's/\r$//' "$log"
    expect_log_well_formed
    done_members=$(grep -c ' member .*: installed' "$log")
    [ "$done_members" -ge 20 ] && [ "$done_members" -lt 250 ] || fail "$done_members members in the log"
    ! grep -q 'outcome:' "$log" || fail "a killed run logged an outcome"
    last_member="$(grep ' member .*: installed' "$log" | tail -n 1 | sed 's/.* member \([^ ]*\) -> .*/\1/')"
    [ -f "$dest/${last_member##*/}" ] || fail "the last member logged ($last_member) is not there"
    ;;
  interactive_log)
    # The dialog's run keeps exit code 0 and writes its log: /LOG names it,
    # and without options a new numbered file in the temporary folder.
    distribution
    start_with "/LOG=\"$(winpath "$log")\""
    install_run "${first_run[@]}" "${start_args[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-text "${all_done[0]}" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    expect_sample_product
    sed -i 's/\r$//' "$log"
    expect_log_well_formed
    log_has "member VOK.EXE -> $d: installed"
    log_has "question: Do you want to read VOK's DOC-files"
    log_has "outcome: exit code 0"
    temp="$(unix_path 'C:\users')"
    before_runs="$(find "$temp" -name 'VOK Setup Log *.txt' | wc -l)"
    install_run "${first_run[@]}" start "$(exe)" - wait-dialog "VOK Install V3.062" click 2 wait-exit 0
    newest="$(find "$temp" -name 'VOK Setup Log *.txt' -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)"
    [ "$(find "$temp" -name 'VOK Setup Log *.txt' | wc -l)" -eq $((before_runs + 1)) ] || fail "no new default log"
    [[ "$newest" =~ VOK\ Setup\ Log\ [0-9]{4}-[0-9]{2}-[0-9]{2}\ \#[0-9]{3}\.txt$ ]] || fail "log name $newest"
    grep -q 'outcome: exit code 0' "$newest" || fail "the default log lacks the outcome"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "unattended_e2e $case_name: ok"
