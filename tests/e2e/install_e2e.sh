#!/bin/bash
# Whole installations of the setup program under Wine: install_e2e.sh CASE
#
# Each case makes a demo distribution (tools/make_distribution.py) with
# vok-setup.exe in a fresh directory of the build tree, and, for upgrades,
# an earlier installation (tools/make_earlier_installation.py); it drives
# the dialog with uidriver.exe through the installation and then looks at
# what was installed. The program is the setup program with the test seams
# (vok-setup-seams.exe, copied in as vok-setup.exe), run with VOK_UI_LOG set,
# so that the layer's log
# holds every status-line text ("label 309: ...") and progress position
# ("progress: N") in order, and with its standard error in a file, which
# gets the worker's trace lines.
set -eu
case_name="$1"
build="${VOK_BUILD_DIR:?}"
work="$build/e2e/install_$case_name"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/e2e_common.sh"
source "$(dirname "$0")/install_common.sh"

case "$case_name" in
  fresh)
    distribution
    fresh_install en "VOK Install V3.062" "${all_done[0]}" "$read_docs" Install
    expect_trace_lines
    ;;
  german)
    distribution --language de
    archive=INSTALLD.FIL
    fresh_install de "VOK Installation V3.062" "Installation erfolgreich beendet (VOK-Eintrag wurde im Startmenü erzeugt)" \
      "Informationsdateien (TROUBLE.DOC, FIRST.DOC, etc.) jetzt anzeigen?" Installieren
    ;;
  french)
    distribution --language fr
    archive=INSTALLF.FIL
    fresh_install fr "Installation de VOK V3.062" \
      "Tous les fichiers ont été traités - installation terminée (VOK a été ajouté au menu démarrage)" \
      "Voulez-vous lire maintenant les fichiers DOC de VOK (TROUBLE.DOC, FIRST.DOC, etc.)?" Installer
    ;;
  docs_yes)
    # Yes to the documentation: the viewer opens what it can; the program
    # ends when its last window closes (at once when none opened).
    # The seven documents open, FIRST.DOC on top; the dialog and the program
    # stay until the last window is closed.
    distribution
    after_docs=(wait-window ShowTextWindow FIRST.DOC wait-windows 8)
    for name in FIRST.DOC OVERVIEW.DOC ORDERING.DOC CARDS.DOC TROUBLE.DOC HISTORY.DOC; do
      after_docs+=(wait-window ShowTextWindow "$name" close-window)
    done
    after_docs+=(wait-windows 2 wait-window ShowTextWindow TOOLKIT.DOC close-window)
    fresh_install en "VOK Install V3.062" "${all_done[0]}" "$read_docs" Install Yes
    ;;
  wildcard_names)
    # Members whose names hold wildcard characters are extracted as
    # themselves and only themselves: "a[1].txt" is not "a1.txt", "[ab].txt"
    # takes neither "a.txt" nor "b.txt" along.
    distribution --extra "a[1].txt=bracket" --extra "a1.txt=plain" --extra "b.txt=b" --extra "[ab].txt=set" \
      --extra "LOG/a.txt=in the log"
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-text "${all_done[0]}" reply OK wait-box reply No wait-exit 0
    for pair in "a[1].txt:bracket" "a1.txt:plain" "b.txt:b" "[ab].txt:set" "LOG/a.txt:in the log"; do
      [ "$(cat "$dest/${pair%%:*}")" = "${pair#*:}" ] || fail "${pair%%:*}: $(cat "$dest/${pair%%:*}" 2>&1)"
    done
    [ ! -e "$dest/a.txt" ] || fail "LOG/a.txt was also extracted into the destination"
    ;;
  unusable_name)
    # A member whose name Windows refuses ("*" in "*.txt") is found before
    # anything is extracted: MSG_INSTALL_ERROR and nothing installed.
    distribution --extra "*.txt=star"
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-title Error \
      expect-box-line 1 "$error_text" expect-box-line 2 "*.txt: the file system does not accept the name" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    [ ! -e "$dest" ] || fail "something was installed: $(tree_of "$dest" | head -n 3)"
    has_line "$trace_log" "install: member *.txt cannot be installed: the file system does not accept the name"
    ;;
  upgrade_keyed)
    # An earlier beta (2.60, keyed STANDARD.VPA, log folder LOGS) upgraded
    # into a new destination: the beta question, folders derived from the
    # earlier ones, options, scripts and phone book carried over with their
    # old names renamed (below 2.90), the earlier options file's paths made
    # relative to the new destination, obsolete samples removed.
    distribution
    earlier "$work/old" --layout keyed --version 2.60
    o="$(winpath "$work/old" | lower)" d="$(winpath "$dest")"
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" expect-check 300 1 \
      expect-text 302 "$o" expect-text 307 "$o" set-text 307 "$d" \
      expect-text 310 "$d\\LOGS" expect-text 311 "$d\\OPTIONS" expect-text 312 "$d\\SCRIPT" \
      expect-text 318 "$d\\UPLOAD" expect-text 319 "$d\\DOWNLOAD" \
      expect-enabled 303 1 expect-enabled 304 1 expect-enabled 305 1 \
      click 1 wait-box reply Yes \
      wait-box expect-box-text "${all_done[0]}" reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0
    expect_content "$dest/OPTIONS/STANDARD.VOK" "earlier main options 2.60" 'Baud="9600"'
    expect_content "$dest/OPTIONS/STANDARD.TRF" "earlier charges 2.60"
    expect_content "$dest/OPTIONS/standard.vky" "earlier keys 2.60"
    expect_content "$dest/OPTIONS/STANDARD.VTB" "earlier toolbar 2.60"
    expect_content "$dest/OPTIONS/STANDARD.VTR" "earlier transfer options 2.60"
    expect_content "$dest/SCRIPT/VOKEVENT.VRX" "/* earlier events */" "say 'mine'"
    expect_content "$dest/SCRIPT/MINE/NIGHTLY.VRX" "/* nightly poll */" "say 'poll'"
    expect_content "$dest/DIALDIR" "earlier phone book 2.60" "Home;0123456"
    expect_absent "$dest/OPTIONS" STANDARD VOK.KEY VOKPHONE.FEE VOKTOOL.BAR
    expect_absent "$dest/SCRIPT" VOKEVENT.CMD
    expect_absent "$dest/SCRIPT/SCRDEMOS" MISC
    expect_absent "$dest" LOG
    [ -d "$dest/LOGS" ] || fail "no log folder LOGS"
    expect_paths_rewritten "$dest/OPTIONS/STANDARD.VPA" 'VPA2.60' 'DownloadPath="DOWNLOAD"' 'CapturePath="LOGS"' \
      'ScriptPath="SCRIPT"' 'OptsPath="OPTIONS"' 'Emulation="ANSI"'
    ;;
  upgrade_numbered)
    # An earlier 2.10 (VOKPATH.DAT, numbered lines, its log folder outside
    # the installation): no beta question, the log folder kept where it is,
    # VOKPATH.DAT carried over as STANDARD.VPA and rewritten line by line.
    logs="$work/elsewhere/logs"
    mkdir -p "$logs"
    distribution
    earlier "$work/old" --layout numbered --version 2.10 --capture "$(winpath "$logs")"
    o="$(winpath "$work/old" | lower)" d="$(winpath "$dest")"
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      expect-text 302 "$o" set-text 307 "$d" \
      expect-text 310 "$(winpath "$logs")" expect-text 311 "$d\\OPTIONS" expect-text 312 "$d\\SCRIPT" \
      click 1 wait-box expect-box-text "${all_done[0]}" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    expect_content "$dest/OPTIONS/STANDARD.VPA" "VOK2.10" "DOWNLOAD" "Colours=7" "UPLOAD" "Beep=1" \
      "$(winpath "$logs")" "SCRIPT" "OPTIONS" "Port=COM1" ""
    expect_content "$dest/OPTIONS/STANDARD.VOK" "earlier main options 2.10" 'Baud="9600"'
    expect_content "$dest/SCRIPT/VOKEVENT.VRX" "/* earlier events */" "say 'mine'"
    expect_content "$dest/DIALDIR" "earlier phone book 2.10" "Home;0123456"
    [ -f "$logs/KEEPDIR.TMP" ] || fail "LOG/KEEPDIR.TMP not in the log folder $logs"
    ;;
  upgrade_290)
    # Version 2.90 (still a beta): carried over without renames; the
    # old-named files are then obsolete and removed.
    distribution
    earlier "$work/old" --layout keyed --version 2.90
    d="$(winpath "$dest")"
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box reply Yes \
      wait-box expect-box-text "${all_done[0]}" reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0
    same_file "$dest/OPTIONS/STANDARD.VOK" OPTIONS/STANDARD.VOK
    same_file "$dest/SCRIPT/VOKEVENT.VRX" SCRIPT/VOKEVENT.VRX
    expect_absent "$dest/OPTIONS" standard.vky STANDARD VOK.KEY
    expect_content "$dest/OPTIONS/STANDARD.VTR" "earlier transfer options 2.90"
    ;;
  upgrade_in_place_yes|upgrade_in_place_no)
    # Installed over an earlier 3.00 in its own directory: nothing to carry
    # over (boxes 303-305 disabled); the engine asks once for all option
    # files and once for VOKEVENT.VRX (which "Install" made from
    # VOKEVENT.CMD). Yes keeps backups (STANDARD.0PA, VOKEVENT.0RX) and
    # reports them; No leaves the earlier files.
    answer=Yes
    [ "$case_name" = upgrade_in_place_no ] && answer=No
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    o="$(winpath "$work/old" | lower)"
    backup_steps=()
    [ $answer = Yes ] && backup_steps=(wait-box expect-box-text "$backups" reply OK)
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" expect-text 307 "$o" \
      expect-enabled 303 0 expect-enabled 304 0 expect-enabled 305 0 click 1 \
      wait-box expect-box-text "Overwrite existing option files with VOK's installation defaults (all VOK settings will be lost)?" \
      reply $answer \
      wait-box expect-box-text "Overwrite $o\\SCRIPT\\VOKEVENT.VRX with VOK's installation defaults?" reply $answer \
      wait-box expect-box-text "${all_done[0]}" reply OK "${backup_steps[@]}" \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    old="$work/old"
    if [ $answer = Yes ]; then
      expect_content "$old/OPTIONS/STANDARD.0PA" "VPA3.00" "[Paths]" 'DownloadPath="DOWNLOAD"' 'UploadPath="UPLOAD"' \
        'CapturePath="LOGS"' 'ScriptPath="SCRIPT"' 'OptsPath="OPTIONS"' "[Terminal]" 'Emulation="ANSI"' 'Columns="132"'
      expect_content "$old/SCRIPT/VOKEVENT.0RX" "/* earlier events */" "say 'mine'"
      same_file "$old/SCRIPT/VOKEVENT.VRX" SCRIPT/VOKEVENT.VRX
      same_file "$old/OPTIONS/STANDARD.TRF" OPTIONS/STANDARD.TRF
      expect_paths_rewritten "$old/OPTIONS/STANDARD.VPA" 'VPA3.06' 'CapturePath="LOGS"' 'Emulation="VT100"'
    else
      expect_absent "$old/OPTIONS" STANDARD.0PA STANDARD.0OK
      expect_absent "$old/SCRIPT" VOKEVENT.0RX
      expect_content "$old/SCRIPT/VOKEVENT.VRX" "/* earlier events */" "say 'mine'"
      expect_content "$old/OPTIONS/STANDARD.TRF" "earlier charges 3.00"
      expect_paths_rewritten "$old/OPTIONS/STANDARD.VPA" 'VPA3.00' 'CapturePath="LOGS"' 'Emulation="ANSI"'
    fi
    same_file "$old/VOK.EXE" VOK.EXE
    expect_absent "$old" VIEWPIC1.EXE PROTO_B.DLL
    ;;
  damaged_member)
    # The fifteenth member's data is spoiled: the fourteen before it stay,
    # the damaged one's new file is removed again, the one after it is not
    # extracted, no copies, no clean-up; the uninstaller can remove the
    # half-installed product. The box names the member and the
    # engine's own reason; the status line keeps the member.
    distribution --damage SAMPLES/WELCOME.TXT
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-title Error expect-box-line 1 "$error_text" \
      expect-box-line-has 2 "SAMPLES/WELCOME.TXT: error:  invalid compressed (deflated) data for" \
      expect-text 309 "SAMPLES/WELCOME.TXT" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    [ ! -e "$dest/WELCOME.TXT" ] || fail "the failed member's file is left: $(wc -c <"$dest/WELCOME.TXT") bytes"
    expect_tree "$dest" <<'EOF'
DOWNLOAD/
DOWNLOAD/KEEPDIR.TMP
LOG/
LOG/KEEPDIR.TMP
LOGO.BMP
OPTIONS/
OPTIONS/STANDARD.TRF
OPTIONS/STANDARD.VOK
OPTIONS/STANDARD.VPA
OPTIONS/STANDARD.VTB
README.TXT
SCRIPT/
SCRIPT/DEMOS/
SCRIPT/DEMOS/HELLO.VRX
SCRIPT/SENDFAX.VRX
SCRIPT/VOKEVENT.VRX
UNINSTAL.DAT
UNINSTAL.EXE
UPLOAD/
UPLOAD/KEEPDIR.TMP
VOK.EXE
VOKSCR.EXE
EOF
    same_file "$dest/OPTIONS/STANDARD.VPA" OPTIONS/STANDARD.VPA  # not rewritten
    [ "$(grep -c '^get_zip_name() return=0$' "$trace_log")" -eq 15 ] || fail "trace: 15 zero results expected"
    grep -q '^get_zip_name() return=[1-9]' "$trace_log" || fail "trace: no failed result"
    ! grep -q '^label 309: Updating' "$ui_log" || fail "the completion steps ran"
    ;;
  cancel_during)
    # "Cancel" while the members are extracted: the member being extracted
    # is finished, the ones before stay, nothing else happens, and the
    # program ends after MSG_ABORTED without the documentation question.
    distribution --members 250 --size-mb 20
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-line "$(winpath "$ui_log")" "label 309: SAMPLES/DATA/FILE0020.DAT" click 2 \
      wait-box expect-box-title Information \
      expect-box-text "Installation aborted - VOK wasn't installed successfully!" reply OK wait-exit 0
    extracted=$(find "$dest" -name 'FILE*.DAT' | wc -l)
    [ "$extracted" -ge 20 ] && [ "$extracted" -lt 234 ] || fail "$extracted generated members extracted"
    last=$(grep '^label 309: ' "$ui_log" | tail -n 1)
    [ -f "$dest/${last#label 309: SAMPLES/DATA/}" ] || fail "the last member tried ($last) is not complete"
    [ -f "$dest/LOG/KEEPDIR.TMP" ] || fail "the clean-up ran"
    [ ! -e "$dest/FIRST.DOC" ] || fail "documents were copied"
    ;;
  many_members)
    # 5,000 members, far past what one engine run per member could bear:
    # all are installed in one engine run, the progress bar ends at 100 and
    # the status line shows every member in archive order, the last one last.
    distribution --members 5000 --size-mb 5
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" wait-limit 120000 "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      set-text 307 "$d" click 1 wait-box expect-box-text "${all_done[0]}" reply OK wait-box reply No wait-exit 0
    python3 - "$work/setup/$archive" "$dest" "$ui_log" <<'EOF2' || fail "5,000 members"
import os, sys, zipfile
archive, dest, ui_log = sys.argv[1:]
names = [i.filename for i in zipfile.ZipFile(archive).infolist()]
generated = [n for n in names if n.startswith("SAMPLES/DATA/")]
assert len(names) == 5000 and len(generated) > 4900, (len(names), len(generated))
missing = [n for n in generated if not os.path.isfile(os.path.join(dest, n.rsplit("/", 1)[1]))]
assert not missing, "not installed: %d, first %s" % (len(missing), missing[:3])
lines = [l.rstrip("\n") for l in open(ui_log, encoding="utf-8")]
shown = [l[len("label 309: "):] for l in lines if l.startswith("label 309: ")]
members_shown = [t for t in shown if t in set(names)]
assert members_shown == names, "status line sequence differs"
after = shown[shown.index(names[-1]):]
assert after[0] == names[-1] and all(t not in names for t in after[1:]), after[:3]
progress = [int(l.split()[1]) for l in lines if l.startswith("progress: ")]
assert progress and progress[-1] == 100 and progress == sorted(progress), progress[-5:]
print("5,000 members: all installed, %d status texts, progress ends at %d" % (len(shown), progress[-1]))
EOF2
    [ "$(grep -c '^get_zip_name() return=0$' "$trace_log")" -eq 5001 ] || fail "trace: 5,001 zero results expected"
    ;;
  many_members_cancel)
    # "Cancel" in the middle of 5,000 members: the run stops after the
    # member being extracted; exactly the members the status line showed
    # are installed, each complete, none after them.
    distribution --members 5000 --size-mb 5
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" wait-limit 120000 "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      set-text 307 "$d" click 1 wait-line "$(winpath "$ui_log")" "label 309: SAMPLES/DATA/FILE1000.DAT" click 2 \
      wait-box expect-box-title Information \
      expect-box-text "Installation aborted - VOK wasn't installed successfully!" reply OK wait-exit 0
    python3 - "$work/setup/$archive" "$dest" "$ui_log" <<'EOF2' || fail "cancel between members"
import os, sys, zipfile
archive, dest, ui_log = sys.argv[1:]
with zipfile.ZipFile(archive) as z:
    members = {i.filename: i.file_size for i in z.infolist() if i.filename.startswith("SAMPLES/DATA/")}
shown = [l.rstrip("\n")[len("label 309: "):] for l in open(ui_log, encoding="utf-8") if l.startswith("label 309: ")]
tried = [t for t in shown if t in members]
installed = {n for n in os.listdir(dest) if n.startswith("FILE")}
expected = {t.rsplit("/", 1)[1] for t in tried}
assert 1000 <= len(tried) < len(members), len(tried)
assert installed == expected, "installed %d, shown %d" % (len(installed), len(expected))
for t in tried:
    assert os.path.getsize(os.path.join(dest, t.rsplit("/", 1)[1])) == members[t], t
print("cancelled after %d of %d generated members, each complete" % (len(tried), len(members)))
EOF2
    [ -f "$dest/LOG/KEEPDIR.TMP" ] || fail "the clean-up ran"
    [ ! -e "$dest/FIRST.DOC" ] || fail "documents were copied"
    ;;
  upgrade_twice)
    # Two upgrades in place answered Yes, the user's options changed in
    # between: the first backup generation is never overwritten, the second
    # goes to the next name, and each run says backups were made because
    # they were.
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    old="$work/old"
    original_vpa="$(cat "$old/OPTIONS/STANDARD.VPA")"
    # The second run also asks for SENDFAX.VRX, which the first installed.
    script_questions=(wait-box reply Yes)
    for pass in 1 2; do
      install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" click 1 \
        wait-box expect-box-text "Overwrite existing option files with VOK's installation defaults (all VOK settings will be lost)?" \
        reply Yes "${script_questions[@]}" \
        wait-box expect-box-text "${all_done[0]}" reply OK wait-box expect-box-text "$backups" reply OK \
        wait-box expect-box-text "$read_docs" reply No wait-exit 0
      script_questions+=(wait-box reply Yes)
      if [ $pass = 1 ]; then
        printf 'Mine="my own later setting"\r\n' >>"$old/OPTIONS/STANDARD.VPA"
        later_vpa="$(cat "$old/OPTIONS/STANDARD.VPA")"
      fi
    done
    [ "$(cat "$old/OPTIONS/STANDARD.0PA")" = "$original_vpa" ] || fail "STANDARD.0PA lost the original options"
    [ "$(cat "$old/OPTIONS/STANDARD.1PA")" = "$later_vpa" ] || fail "STANDARD.1PA does not hold the later options"
    expect_absent "$old/OPTIONS" STANDARD.2PA
    expect_content "$old/SCRIPT/VOKEVENT.0RX" "/* earlier events */" "say 'mine'"
    ;;
  backup_unwritable)
    # An upgrade in place on a drive too full for the backup of a large
    # option file: that file stays as it was and is named at the end with
    # the system's reason; the files whose backups fit are replaced.
    distribution
    # "Install" first copies the old-named OPTIONS\STANDARD to STANDARD.VOK
    # (1 MB); 400 KB stay free after that copy: the members fit, the
    # backup of STANDARD.VOK does not.
    small_drive 4m
    earlier "$small/OLD" --layout keyed --version 3.00
    python3 -c 'import sys; open(sys.argv[1], "w", newline="").write("earlier main options\r\n" + "Macro=\"x\"\r\n" * 90000)' \
      "$small/OLD/OPTIONS/STANDARD"
    big_vok="$(md5sum <"$small/OLD/OPTIONS/STANDARD")"
    free=$(df --output=avail -B1 "$small" | tail -n 1)
    head -c $((free - $(stat -c %s "$small/OLD/OPTIONS/STANDARD") - 400 * 1024)) /dev/zero >"$small/FILLER"
    install_run "${first_run[@]}" profile-set "Vokatel " HomePath "S:\OLD" "${start_logged[@]}" \
      wait-dialog "VOK Install V3.062" expect-text 307 "s:\old" click 1 \
      wait-box reply Yes wait-box reply Yes \
      wait-box expect-box-text "${all_done[0]}" reply OK wait-box expect-box-text "$backups" reply OK \
      wait-box expect-box-line 1 "$files_kept" \
      expect-box-line-has 2 "s:\old\OPTIONS\STANDARD.VOK: the backup s:\old\OPTIONS\STANDARD.0OK could not be written (" \
      reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0
    [ "$(md5sum <"$(any_case "$small/OLD/OPTIONS/STANDARD.VOK")")" = "$big_vok" ] ||
      fail "STANDARD.VOK was replaced without a backup"
    expect_absent "$small/OLD/OPTIONS" STANDARD.0OK
    expect_content "$small/OLD/OPTIONS/STANDARD.0PA" "VPA3.00" "[Paths]" 'DownloadPath="DOWNLOAD"' 'UploadPath="UPLOAD"' \
      'CapturePath="LOGS"' 'ScriptPath="SCRIPT"' 'OptsPath="OPTIONS"' "[Terminal]" 'Emulation="ANSI"' 'Columns="132"'
    same_file "$small/OLD/OPTIONS/STANDARD.TRF" OPTIONS/STANDARD.TRF
    ;;
  no_room)
    # A product larger than the free space of its drive is refused before
    # anything is written, naming the drive and both figures.
    distribution --members 60 --size-mb 4
    small_drive 1m
    before="$(cd "$small" && find . | LC_ALL=C sort)"
    : >"$ui_log"  # no status text is shown before the refusal
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "S:\VOK" \
      click 1 wait-box expect-box-title Error expect-box-line 1 "$error_text" \
      expect-box-line-has 2 "Not enough space on S:\: the installation needs " \
      expect-box-line-has 2 " KB, 1024 KB are free." reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    expect_drive_unchanged "$before"
    ! grep -q '^get_zip_name([^)]' "$trace_log" || fail "a member was extracted"
    ;;
  full_disk_upgrade)
    # The disk fills up while VOK.EXE, the first member, replaces the
    # earlier one (the seams' full-disk fault): the earlier VOK.EXE stays
    # whole, no temporary file is left, and the box gives the engine's
    # reason.
    distribution
    earlier "$work/old" --layout keyed --version 3.00
    old="$work/old"
    printf 'earlier program, whole\n' >"$old/VOK.EXE"
    install_run "${upgrade_run[@]}" env VOK_FAULT_FULL_DISK=0 "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      click 1 wait-box expect-box-title Error expect-box-line 1 "$error_text" expect-box-line-has 2 "VOK.EXE: " \
      reply OK wait-box expect-box-text "$read_docs" reply No wait-exit 0
    [ "$(cat "$old/VOK.EXE")" = "earlier program, whole" ] || fail "the earlier VOK.EXE was damaged: $(wc -c <"$old/VOK.EXE") bytes"
    [ -z "$(find "$old" -iname '~unp*')" ] || fail "temporary files left behind: $(find "$old" -iname '~unp*')"
    has_line "$trace_log" "get_zip_name() return=50"  # a full disk
    ;;
  steered_folders)
    # An earlier installation whose settings point into the Windows
    # directory, relative (DownloadPath="..\..\..\windows" from C:\NEWH) and
    # absolute (OptsPath="C:\windows"): the dialog shows the defaults below
    # the destination instead, a sound but untidy folder normalised; the
    # options are not carried over from the Windows directory, and nothing
    # is written below it.
    distribution --extra "DOWNLOAD/STEERED1.MRK=download marker" --extra "OPTIONS/STEERED2.MRK=options marker"
    earlier "$work/old" --layout keyed --version 3.00 --download '..\..\..\windows' --options 'C:\windows' \
      --upload 'UP\.\NEXT\..'
    dest="$drive_c/NEWH"
    rm -rf "$dest"
    trap 'rm -rf "$dest"' EXIT
    install_run "${upgrade_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 'C:\NEWH' \
      expect-text 319 'C:\NEWH\DOWNLOAD' expect-text 311 'C:\NEWH\OPTIONS' expect-text 318 'C:\NEWH\UP' \
      expect-text 310 'C:\NEWH\LOGS' expect-text 312 'C:\NEWH\SCRIPT' \
      expect-enabled 303 0 expect-enabled 304 1 expect-enabled 305 1 \
      click 1 wait-box expect-box-text "${all_done[0]}" reply OK \
      wait-box expect-box-text "$read_docs" reply No wait-exit 0
    diff -u <(printf '%s\n' "$dest/DOWNLOAD/STEERED1.MRK" "$dest/OPTIONS/STEERED2.MRK") \
      <(markers_found 'STEERED*.MRK') || fail "markers (- expected, + found)"
    same_file "$dest/VOK.EXE" VOK.EXE
    same_file "$dest/OPTIONS/STANDARD.VOK" OPTIONS/STANDARD.VOK  # not the earlier options
    [ -d "$dest/UP" ] && [ -d "$dest/LOGS" ] || fail "upload or log folder missing"
    expect_absent "$dest/OPTIONS" win.ini system32 STANDARD.VTR
    expect_paths_rewritten "$dest/OPTIONS/STANDARD.VPA" 'DownloadPath="DOWNLOAD"' 'OptsPath="OPTIONS"' \
      'UploadPath="UP"'
    ;;
  long_destination | longest_destination)
    # A destination of 87 characters installs whole, and so does one of 236,
    # whose longest target (\SCRIPT\DEMOS\HELLO.VRX) just reaches 259.
    length=87
    [ "$case_name" = longest_destination ] && length=236
    long_dest $length
    distribution
    fresh_install en "VOK Install V3.062" "${all_done[0]}" "$read_docs" Install
    expect_trace_lines
    ;;
  too_long_destination)
    # A destination of 237 characters: SCRIPT/DEMOS/HELLO.VRX would get a
    # path of 260. Refused on "Install" with that member and path, before
    # anything is written; the dialog stays for another choice.
    long_dest 237
    distribution --extra "MARKER8.MRK=marker"
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" set-text 307 "$d" \
      click 1 wait-box expect-box-title Information \
      expect-box-text "SCRIPT/DEMOS/HELLO.VRX would be installed as $d\\SCRIPT\\DEMOS\\HELLO.VRX, a path longer than 259 characters - please choose a shorter destination or data folder!" \
      reply OK expect-focus 307 expect-enabled 1 1 click 2 wait-exit 0
    [ ! -e "$dest" ] || fail "something was written: $(tree_of "$dest" | head -n 3)"
    expect_no_marker 'MARKER8.MRK'
    ! grep -q '^label 309: ' "$ui_log" || fail "the worker ran"
    ;;
  non_ansi_destination)
    # A destination beyond the ANSI code page is taken as typed (UTF-8 is the
    # program's code page), never best-fitted: C:\Ωmega is not C:\Omega.
    # A script folder outside it that the options file cannot hold in the
    # product's code page is refused, the box naming it in its own code page;
    # then Cancel: nothing written anywhere.
    distribution --extra "MARKER9.MRK=marker"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      set-text 307 'C:\Ωmega\VOK' expect-text 312 'C:\Ωmega\VOK\SCRIPT' \
      set-text 312 'C:\VOK\Ωμέγα' \
      click 1 wait-box expect-box-title Information expect-box-text "C:\\VOK\\?????$not_in_settings" reply OK \
      expect-focus 312 expect-enabled 1 1 click 2 wait-exit 0
    expect_no_marker 'MARKER9.MRK'
    [ -z "$(find "$drive_c" "$work" -iname '*mega*' -o -iname '*μέγα*')" ] || fail "a folder of the refused names exists"
    [ ! -e "$dest" ] || fail "something was written below $dest"
    ;;
  relative_destination)
    # A relative destination (it would land below the setup folder), then
    # typed data folders relative to a drive's current directory and to the
    # current directory: each refused with its path named, in field order.
    distribution --extra "MARKER10.MRK=marker"
    d="$(winpath "$dest")"
    install_run "${first_run[@]}" "${start_logged[@]}" wait-dialog "VOK Install V3.062" \
      set-text 307 'sub\VOK' expect-text 310 'sub\VOK\LOG' \
      click 1 wait-box expect-box-title Information expect-box-text "sub\\VOK$not_absolute" reply OK \
      expect-focus 307 \
      set-text 307 "$d" set-text 310 'C:LOG' set-text 318 'up\files' \
      click 1 wait-box expect-box-title Information expect-box-text "C:LOG$not_absolute" reply OK \
      expect-focus 310 set-text 310 "$d\\LOG" \
      click 1 wait-box expect-box-title Information expect-box-text "up\\files$not_absolute" reply OK \
      expect-focus 318 expect-enabled 1 1 click 2 wait-exit 0
    [ ! -e "$work/setup/sub" ] && [ ! -e "$dest" ] || fail "something was written"
    expect_no_marker 'MARKER10.MRK'
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "install_e2e $case_name: ok"
