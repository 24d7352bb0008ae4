// Whole-archive reports: `arcinfo` runs over archives made by the test zip
// writer, compared with the exact text each format prints.
//
// The showcase archive holds one member of every kind the detailed report
// describes differently (OS/2 extended attributes, an unknown extra field, a
// file comment, encryption with a data descriptor, implosion, an unknown
// method and host, Amiga and VMS attributes). The same expected texts are
// checked natively and under Wine, which is how the Windows build is held to
// the same report.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reports/report.h"
#include "support/engine_runner.h"
#include "support/zip_writer.h"

namespace {

using enginetest::RunOutput;
using enginetest::ScratchDir;

// Builds a member from the four fields every test sets. Callers adjust the returned copy further.
// The detailed report prints the version byte as tenths, so 20 shows as 2.0 and 63 as 6.3. The
// host byte chooses the system name: in the texts below, 0 is FAT, 1 Amiga, 2 VAX VMS, 3 Unix, 11
// NTFS, and 19 prints as unknown.
zipw::Member member(const std::string& name, std::uint8_t host, std::uint8_t version,
                    std::uint32_t external) {
  zipw::Member m;
  m.name = name;
  m.host_made = host;
  m.version_made = version;
  m.external_attr = external;
  return m;
}

// Compressed bytes for methods whose data the report never decodes.
std::string filler(std::size_t n) {
  // Only the length of these bytes reaches the reports, as the compressed size and the ratio. The
  // listed CRCs are computed over the member data, not over these bytes.
  return std::string(n, '\x5a');
}

// The push order fixes the central directory order, and so the entry numbers #0 to #6 and the
// order of listing lines. Members that set no date or time print as 1997 Mar 15 12:00:00, and
// those that set no version_needed print 2.0 as the version needed to extract.
zipw::Archive showcase() {
  zipw::Archive a;
  // The comment is 24 + 2 + 12 = 38 bytes, the length the detailed report states. The expected -z
  // text shows it with a plain line break.
  a.comment = "Made by the report test.\r\nSecond line.";

  // In 0x21, 0x01 is read-only and 0x20 is archive, giving "rdo arc" in the detailed entry and
  // "-r--a--" in the one-line forms. internal_attr 1 makes the type text, shown as "tx".
  zipw::Member os2 = member("OS2.DAT", 0, 20, 0x21);  // read-only, archive
  os2.data = "os/2 data\n";
  os2.internal_attr = 1;
  // Four header bytes plus four data bytes give the 8-byte extra field. Its presence gives the 'x'
  // letter in the one-line listing.
  os2.central_extra = std::string("\x09\x00\x04\x00\xD2\x04\x00\x00", 8);  // ID 9: 1234 bytes of EAs
  // The one-line forms show only 14:07. The detailed entry also shows the seconds, :32.
  os2.time = zipw::dos_time(14, 7, 32);
  a.members.push_back(os2);

  // The upper 16 bits hold the Unix mode. Octal 104755 is a regular file with the setuid bit and
  // 755 permissions, printed as -rwsr-xr-x, while the low MS-DOS byte stays 00.
  zipw::Member tool = member("bin/tool", 3, 30, 0104755u << 16);
  tool.version_needed = 10;
  // Method 8 prints as deflated. Flag bit 1 alone selects the "maximum" sub-type and the short
  // code defX. secret.bin, which has neither bit 1 nor bit 2 set, shows normal and defN.
  tool.method = 8;
  tool.flags = 2;  // maximum
  tool.data = std::string(300, 'x');
  // 20 compressed bytes from 300 gives 1 - 20/300 = 93.3%, shown as 93% in the medium listing.
  tool.raw = filler(20);
  // Two ID bytes, two length bytes and five data bytes make the 9-byte extra field the detailed
  // entry reports.
  tool.central_extra = std::string("UT\x05\x00\x01\x00\x00\x00\x00", 9);  // not one the report knows
  tool.comment = "setuid helper";
  // The short listing shows this date as " 1-Jan-101", the year as a count from 1900, while the
  // 1997 dates show as 97.
  tool.date = zipw::dos_date(2001, 1, 1);
  tool.time = zipw::dos_time(0, 0, 0);
  a.members.push_back(tool);

  // 0x27 is 0x20 + 0x04 + 0x02 + 0x01: archive, system, hidden and read-only. The one-line forms
  // show it as -r--ahs.
  zipw::Member secret = member("secret.bin", 11, 63, 0x27);  // rdo hid sys arc
  secret.method = 8;
  // Bit 0 gives the capital B in "Bl", and bit 3 gives the 'l' because the member has no extra
  // field. The totals also leave out the 12 header bytes: 650 bytes stored minus 12 is the 638
  // compressed in showcase_totals.
  secret.flags = 0x0009;  // encrypted, sizes after the data
  secret.data = std::string(40, 's');
  secret.raw = filler(42);
  a.members.push_back(secret);

  zipw::Member imploded = member("OLD.IMP", 0, 10, 0x20);
  imploded.method = 6;
  // Bit 1 picks the 8K dictionary and bit 2 the three trees, shown together as i8:3. The ratio 1 -
  // 465/1000 = 53.5% rounds to 54% in the medium listing.
  imploded.flags = 6;  // 8K dictionary, 3 trees
  imploded.data = std::string(1000, 'i');
  imploded.raw = filler(465);
  imploded.version_needed = 10;
  a.members.push_back(imploded);

  zipw::Member odd = member("odd.bin", 19, 45, 0100644u << 16);
  // Method 12 prints as "unknown (12)" and as the short code u012.
  odd.method = 12;
  odd.data = std::string(100, 'o');
  odd.raw = filler(101);
  odd.version_needed = 45;
  odd.host_needed = 3;
  odd.date = zipw::dos_date(1990, 13, 1);  // month 13: no name
  a.members.push_back(odd);

  // 0x040F is octal 002017, which the report prints as -----rwed.
  zipw::Member amiga = member("amiga.prg", 1, 10, 0x040Fu << 16);
  amiga.data = "amiga";
  a.members.push_back(amiga);

  // 0x1ED is octal 755. The detailed report shows it as four groups, (RWED,RWED,RE,RE), and the
  // one-line forms drop the first group.
  zipw::Member vms = member("VMS.COM", 2, 20, 0x1EDu << 16);
  vms.data = "$ exit\n";
  vms.internal_attr = 1;
  a.members.push_back(vms);
  return a;
}

// Runs arcinfo in a scratch folder over archives written there; the archive
// is named relative to that folder so the texts do not depend on where it is.
struct ReportRun {
  // Each ReportRun gets its own folder and engine state. The state is reused by every arcinfo call
  // on the same ReportRun, as MultiDiskAndEmpty does with three archives.
  ScratchDir dir{"report"};
  std::unique_ptr<EngineState> state = std::make_unique<EngineState>();

  void put(const std::string& name, const std::string& bytes) {
    // An ASSERT failure inside this void helper returns only from put. The calling test goes on
    // and fails later on the missing archive.
    ASSERT_TRUE(zipw::write_file(dir.file(name), bytes));
  }
  RunOutput arcinfo(std::vector<std::string> args) {
    // Putting "arcinfo" in as the program name is what selects report mode. ChosenByProgramName
    // shows that other names do not select it.
    args.insert(args.begin(), "arcinfo");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working folder is switched to the scratch folder for the run and restored afterwards, so
    // relative archive names resolve and later code sees the old folder.
    std::filesystem::current_path(dir.path());
    RunOutput r = enginetest::run(*state, args);
    std::filesystem::current_path(previous);
    return r;
  }
};

// Declared here so the test can read first and the long expected text can follow it.
std::string detail_of_showcase();

TEST(ReportArchive, DetailedReport) {
  ReportRun t;
  t.put("show.zip", zipw::build(showcase()));
  RunOutput r = t.arcinfo({"-v", "show.zip"});
  EXPECT_EQ(r.result, ok);
  EXPECT_EQ(r.out, detail_of_showcase());
  EXPECT_EQ(r.err, "");
}

// Checked by hand: offsets are the sums of the records before each member
// (30-byte local header, name, data), the CRCs those of the member data.
std::string detail_of_showcase() {
  // Raw strings cannot hold escapes, so each form feed between sections is spliced in as a
  // separate "\f" literal. Each local offset is the previous one plus 30 + name + compressed size:
  // 0, 47, 105, 187, 689, 827, 871, and 871 + 30 + 7 + 7 = 915 is the directory start. The
  // directory is 7 × 46 + 55 name + 17 extra + 13 comment bytes = 407, so it ends at 1322, and
  // 1322 + 22 + 38 = 1382 bytes.
  return R"(Archive:  show.zip   1382 bytes   7 files

End-of-central-directory record:
-------------------------------

  Actual offset of end-of-central-dir record:        1322 (0000052Ah)
  Expected offset of end-of-central-dir record:      1322 (0000052Ah)
  (based on the length of the central directory and its expected offset)

  This zipfile constitutes the sole disk of a single-part archive; its
  central directory contains 7 entries.  The central directory is 407
  (00000197h) bytes long, and its (expected) offset in bytes from the
  beginning of the zipfile is 915 (00000393h).

  The zipfile comment is 38 bytes long and contains the following text:

======================== zipfile comment begins ==========================
Made by the report test.
Second line.
========================= zipfile comment ends ===========================
)"
         "\f"
         R"(
Central directory entry #0:
---------------------------

  OS2.DAT

  host operating system (created on):               MS-DOS, OS/2 or NT FAT
  version of encoding software:                     2.0
  minimum operating system compatibility required:  MS-DOS, OS/2 or NT FAT
  minimum software version required to extract:     2.0
  compression method:                               none (stored)
  file security status:                             not encrypted
  extended local header:                            no
  file last modified on:                            1997 Mar 15 14:07:32
  32-bit CRC value (hex):                           32ad3bb3
  compressed size:                                  10 bytes
  uncompressed size:                                10 bytes
  length of filename:                               7 characters
  length of extra field:                            8 bytes
  length of file comment:                           0 characters
  disk number on which file begins:                 disk 0
  apparent file type:                               text
  non-MSDOS external file attributes:               000000 hex
  MS-DOS file attributes (21 hex):                  rdo arc
  offset of local header from start of archive:     0 (00000000h) bytes

  This file has 1234 bytes of OS/2 EA's in the local extra field.
  (May not match OS/2 "dir" amount due to storage method.)

  There is no file comment.
)"
         "\f"
         R"(
Central directory entry #1:
---------------------------

  bin/tool

  host operating system (created on):               Unix
  version of encoding software:                     3.0
  minimum operating system compatibility required:  MS-DOS, OS/2 or NT FAT
  minimum software version required to extract:     1.0
  compression method:                               deflated
  compression sub-type (deflation):                 maximum
  file security status:                             not encrypted
  extended local header:                            no
  file last modified on:                            2001 Jan 1 00:00:00
  32-bit CRC value (hex):                           1b432d13
  compressed size:                                  20 bytes
  uncompressed size:                                300 bytes
  length of filename:                               8 characters
  length of extra field:                            9 bytes
  length of file comment:                           13 characters
  disk number on which file begins:                 disk 0
  apparent file type:                               binary
  Unix file attributes (104755 octal):              -rwsr-xr-x
  MS-DOS file attributes (00 hex):                  none
  offset of local header from start of archive:     47 (0000002Fh) bytes

  There is an unknown extra field (skipping).
------------------------- file comment begins ----------------------------
setuid helper
-------------------------- file comment ends -----------------------------
)"
         "\f"
         R"(
Central directory entry #2:
---------------------------

  secret.bin

  host operating system (created on):               NT NTFS
  version of encoding software:                     6.3
  minimum operating system compatibility required:  MS-DOS, OS/2 or NT FAT
  minimum software version required to extract:     2.0
  compression method:                               deflated
  compression sub-type (deflation):                 normal
  file security status:                             encrypted
  extended local header:                            yes
  file last modified on:                            1997 Mar 15 12:00:00
  32-bit CRC value (hex):                           306a7b9a
  compressed size:                                  42 bytes
  uncompressed size:                                40 bytes
  length of filename:                               10 characters
  length of extra field:                            0 bytes
  length of file comment:                           0 characters
  disk number on which file begins:                 disk 0
  apparent file type:                               binary
  non-MSDOS external file attributes:               000000 hex
  MS-DOS file attributes (27 hex):                  rdo hid sys arc
  offset of local header from start of archive:     105 (00000069h) bytes

  There is no file comment.
)"
         "\f"
         R"(
Central directory entry #3:
---------------------------

  OLD.IMP

  host operating system (created on):               MS-DOS, OS/2 or NT FAT
  version of encoding software:                     1.0
  minimum operating system compatibility required:  MS-DOS, OS/2 or NT FAT
  minimum software version required to extract:     1.0
  compression method:                               imploded
  size of sliding dictionary (implosion):           8K
  number of Shannon-Fano trees (implosion):         3
  file security status:                             not encrypted
  extended local header:                            no
  file last modified on:                            1997 Mar 15 12:00:00
  32-bit CRC value (hex):                           45666423
  compressed size:                                  465 bytes
  uncompressed size:                                1000 bytes
  length of filename:                               7 characters
  length of extra field:                            0 bytes
  length of file comment:                           0 characters
  disk number on which file begins:                 disk 0
  apparent file type:                               binary
  non-MSDOS external file attributes:               000000 hex
  MS-DOS file attributes (20 hex):                  arc
  offset of local header from start of archive:     187 (000000BBh) bytes

  There is no file comment.
)"
         "\f"
         R"(
Central directory entry #4:
---------------------------

  odd.bin

  host operating system (created on):               unknown
  version of encoding software:                     4.5
  minimum operating system compatibility required:  Unix
  minimum software version required to extract:     4.5
  compression method:                               unknown (12)
  file security status:                             not encrypted
  extended local header:                            no
  file last modified on:                            1990 ??? 1 12:00:00
  32-bit CRC value (hex):                           1886fd71
  compressed size:                                  101 bytes
  uncompressed size:                                100 bytes
  length of filename:                               7 characters
  length of extra field:                            0 bytes
  length of file comment:                           0 characters
  disk number on which file begins:                 disk 0
  apparent file type:                               binary
  Unix file attributes (100644 octal):              -rw-r--r--
  MS-DOS file attributes (00 hex):                  none
  offset of local header from start of archive:     689 (000002B1h) bytes

  There is no file comment.
)"
         "\f"
         R"(
Central directory entry #5:
---------------------------

  amiga.prg

  host operating system (created on):               Amiga
  version of encoding software:                     1.0
  minimum operating system compatibility required:  MS-DOS, OS/2 or NT FAT
  minimum software version required to extract:     2.0
  compression method:                               none (stored)
  file security status:                             not encrypted
  extended local header:                            no
  file last modified on:                            1997 Mar 15 12:00:00
  32-bit CRC value (hex):                           fc33da3f
  compressed size:                                  5 bytes
  uncompressed size:                                5 bytes
  length of filename:                               9 characters
  length of extra field:                            0 bytes
  length of file comment:                           0 characters
  disk number on which file begins:                 disk 0
  apparent file type:                               binary
  Amiga file attributes (002017 octal):             -----rwed
  MS-DOS file attributes (00 hex):                  none
  offset of local header from start of archive:     827 (0000033Bh) bytes

  There is no file comment.
)"
         "\f"
         R"(
Central directory entry #6:
---------------------------

  VMS.COM

  host operating system (created on):               VAX VMS
  version of encoding software:                     2.0
  minimum operating system compatibility required:  MS-DOS, OS/2 or NT FAT
  minimum software version required to extract:     2.0
  compression method:                               none (stored)
  file security status:                             not encrypted
  extended local header:                            no
  file last modified on:                            1997 Mar 15 12:00:00
  32-bit CRC value (hex):                           b2eb12ca
  compressed size:                                  7 bytes
  uncompressed size:                                7 bytes
  length of filename:                               7 characters
  length of extra field:                            0 bytes
  length of file comment:                           0 characters
  disk number on which file begins:                 disk 0
  apparent file type:                               text
  VMS file attributes (000755 octal):               (RWED,RWED,RE,RE)
  MS-DOS file attributes (00 hex):                  none
  offset of local header from start of archive:     871 (00000367h) bytes

  There is no file comment.

)";
}

// Pieces shared by the format cases below, joined in the order each option prints them.
const std::string showcase_archive_line = "Archive:  show.zip   1382 bytes   7 files\n";
// Uncompressed bytes total 10+300+40+1000+100+5+7 = 1462. The compressed sizes total 650, less
// secret.bin's 12 header bytes, giving 638. The ratio is 1 - 638/1462 = 56.4%.
const std::string showcase_totals = "7 files, 1462 bytes uncompressed, 638 bytes compressed:  56.4%\n";
const std::string showcase_names = "OS2.DAT\nbin/tool\nsecret.bin\nOLD.IMP\nodd.bin\namiga.prg\nVMS.COM\n";
// The stored CR LF appears here as a single newline, and a newline follows the last line.
const std::string showcase_comment = "Made by the report test.\nSecond line.\n";

// The 15-character attribute fields, host, size, type and extra letters,
// then (medium) the ratio or (long) the compressed size, method and date.
const std::string showcase_short =
    "-r--a--     2.0 fat      10 tx stor 15-Mar-97 14:07 OS2.DAT\n"
    "-rwsr-xr-x  3.0 unx     300 bx defX  1-Jan-101 00:00 bin/tool\n"
    "-r--ahs     6.3 ntf      40 Bl defN 15-Mar-97 12:00 secret.bin\n"
    "-rw-a--     1.0 fat    1000 b- i8:3 15-Mar-97 12:00 OLD.IMP\n"
    "-rw-r--r--  4.5 ???     100 b- u012  1-?\?\?-90 12:00 odd.bin\n"
    "-----rwed   1.0 ami       5 b- stor 15-Mar-97 12:00 amiga.prg\n"
    "RWED,RE,RE  2.0 vms       7 t- stor 15-Mar-97 12:00 VMS.COM\n";
// Ratios round to whole percents: bin/tool 93.3 gives 93, and OLD.IMP 53.5 gives 54.
const std::string showcase_medium =
    "-r--a--     2.0 fat      10 tx  0% stor 15-Mar-97 14:07 OS2.DAT\n"
    "-rwsr-xr-x  3.0 unx     300 bx 93% defX  1-Jan-101 00:00 bin/tool\n"
    "-r--ahs     6.3 ntf      40 Bl 25% defN 15-Mar-97 12:00 secret.bin\n"  // 40 from 42 - 12
    "-rw-a--     1.0 fat    1000 b- 54% i8:3 15-Mar-97 12:00 OLD.IMP\n"
    "-rw-r--r--  4.5 ???     100 b-  0% u012  1-?\?\?-90 12:00 odd.bin\n"  // -1.0% rounds to 0
    "-----rwed   1.0 ami       5 b-  0% stor 15-Mar-97 12:00 amiga.prg\n"
    "RWED,RE,RE  2.0 vms       7 t-  0% stor 15-Mar-97 12:00 VMS.COM\n";
// The long form prints the stored compressed size as it is, so secret.bin shows 42 here even
// though its ratio and the totals use 30.
const std::string showcase_long =
    "-r--a--     2.0 fat      10 tx      10 stor 15-Mar-97 14:07 OS2.DAT\n"
    "-rwsr-xr-x  3.0 unx     300 bx      20 defX  1-Jan-101 00:00 bin/tool\n"
    "-r--ahs     6.3 ntf      40 Bl      42 defN 15-Mar-97 12:00 secret.bin\n"
    "-rw-a--     1.0 fat    1000 b-     465 i8:3 15-Mar-97 12:00 OLD.IMP\n"
    "-rw-r--r--  4.5 ???     100 b-     101 u012  1-?\?\?-90 12:00 odd.bin\n"
    "-----rwed   1.0 ami       5 b-       5 stor 15-Mar-97 12:00 amiga.prg\n"
    "RWED,RE,RE  2.0 vms       7 t-       7 stor 15-Mar-97 12:00 VMS.COM\n";

// Used only to label failures. Each argument is followed by a space, including the last.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  return text;
}

// No option gives the same output as -s. A '-' after an option letter turns that part off, as in
// -s-h. -1 prints names alone even when h, t and z are given, while -2 adds only the parts asked
// for. A lone -h or -t prints only the archive line or the totals.
TEST(ReportArchive, FormatsOverOneArchive) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"show.zip"}, showcase_archive_line + showcase_short + showcase_totals},
      {{"-s", "show.zip"}, showcase_archive_line + showcase_short + showcase_totals},
      {{"-m", "show.zip"}, showcase_archive_line + showcase_medium + showcase_totals},
      {{"-l", "show.zip"}, showcase_archive_line + showcase_long + showcase_totals},
      {{"-s-h", "show.zip"}, showcase_short + showcase_totals},
      {{"-1", "show.zip"}, showcase_names},
      {{"-1htz", "show.zip"}, showcase_names},
      {{"-2", "show.zip"}, showcase_names},
      {{"-2htz", "show.zip"}, showcase_archive_line + showcase_comment + showcase_names + showcase_totals},
      {{"-h", "show.zip"}, showcase_archive_line},
      {{"-t", "show.zip"}, showcase_totals},
      {{"-z", "show.zip"}, showcase_archive_line + showcase_comment + showcase_short + showcase_totals},
      // Member patterns: only the selected members, no lines not asked for.
      {{"-s", "show.zip", "*.IMP", "bin/*"},
       "-rwsr-xr-x  3.0 unx     300 bx defX  1-Jan-101 00:00 bin/tool\n"
       "-rw-a--     1.0 fat    1000 b- i8:3 15-Mar-97 12:00 OLD.IMP\n"},
      {{"-sht", "show.zip", "*.IMP"},
       showcase_archive_line + "-rw-a--     1.0 fat    1000 b- i8:3 15-Mar-97 12:00 OLD.IMP\n" +
           "1 file, 1000 bytes uncompressed, 465 bytes compressed:  53.5%\n"},
      {{"-vt-h", "show.zip", "amiga.prg"}, std::string()},  // filled below: a detailed entry and totals
  };
  // Every case rebuilds the archive in a fresh ReportRun, so no engine state carries from one
  // option set to the next.
  for (auto& c : cases) {
    ReportRun t;
    t.put("show.zip", zipw::build(showcase()));
    RunOutput r = t.arcinfo(c.args);
    EXPECT_EQ(r.result, ok) << joined(c.args);
    EXPECT_EQ(r.err, "") << joined(c.args);
    // The empty expected text marks the one case checked by parts, because its full output would
    // repeat the long detailed entry.
    if (c.out.empty()) {
      // A selected member keeps its position number; the totals count it alone.
      EXPECT_NE(r.out.find("\f\nCentral directory entry #5:\n"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("entry #0:"), std::string::npos) << r.out;
      // 5 bytes stored as 5 gives 0.0%. The blank line after the totals belongs to the detailed
      // form.
      EXPECT_NE(r.out.find("\n1 file, 5 bytes uncompressed, 5 bytes compressed:  0.0%\n\n"),
                std::string::npos)
          << r.out;
      // The -h after the minus in -vt-h removes the archive line from the detailed form.
      EXPECT_EQ(r.out.find("Archive:"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.out, c.out) << joined(c.args);
  }
}

// The archive line's two forms: with words below 39 characters of name,
// plain numbers from 39 on.
TEST(ReportArchive, ArchiveLineForms) {
  zipw::Archive a;
  a.members.push_back(member("only", 3, 30, 0100644u << 16));
  const std::string bytes = zipw::build(a);
  // The size is read from the built bytes, so the expected lines do not hard-code the writer's
  // output length.
  const std::string size = std::to_string(bytes.size());
  // 34 + 4 = 38 characters.
  const std::string short_name = std::string(34, 'n') + ".zip";  // 38 characters
  const std::string long_name = std::string(35, 'n') + ".zip";   // 39 characters
  ReportRun t;
  t.put(short_name, bytes);
  t.put(long_name, bytes);
  EXPECT_EQ(t.arcinfo({"-h", short_name}).out,
            "Archive:  " + short_name + "   " + size + " bytes   1 file\n");
  // At 39 characters the words "bytes" and "file" are dropped and only the numbers remain.
  EXPECT_EQ(t.arcinfo({"-h", long_name}).out, "Archive:  " + long_name + "   " + size + "   1\n");
}

// Calls print_report_totals directly with counts no archive needs to produce. The ratio is 1 -
// compressed/uncompressed to one decimal. For example, 1500/4000 gives 62.5%, 1000000/3000000
// gives 66.7%, and 40 from 10 gives -300.0%. The zero case prints 0.0% rather than failing on the
// division.
TEST(ReportArchive, TotalsLine) {
  struct Case {
    // Only 1 prints the singular "file".
    unsigned count;
    std::uint32_t uncompressed, compressed;
    const char* line;
  } cases[] = {
      {2, 4000, 1500, "2 files, 4000 bytes uncompressed, 1500 bytes compressed:  62.5%\n"},
      {1, 100, 101, "1 file, 100 bytes uncompressed, 101 bytes compressed:  -1.0%\n"},
      {0, 0, 0, "0 files, 0 bytes uncompressed, 0 bytes compressed:  0.0%\n"},
      {3, 3000000, 1000000, "3 files, 3000000 bytes uncompressed, 1000000 bytes compressed:  66.7%\n"},
      {1, 10, 40, "1 file, 10 bytes uncompressed, 40 bytes compressed:  -300.0%\n"},
  };
  for (const auto& c : cases) {
    // Flushing before the capture keeps earlier buffered output out of it. Flushing before
    // GetCapturedStdout makes sure all of the totals line is in it.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    print_report_totals(c.count, c.uncompressed, c.compressed);
    std::fflush(stdout);
    EXPECT_EQ(enginetest::unix_lines(testing::internal::GetCapturedStdout()), c.line);
  }
}

// The end-record section for one disk and for one part of several; offsets
// that disagree are shown as they are.
TEST(ReportHeader, EndRecordSection) {
  // Reading the texts back, the braced values appear in this order: this disk, the disk where the
  // directory starts, entries on this disk, entries in all, directory size, and directory offset.
  // For example, 46 + 5 = 51 bytes at offset 40 puts the expected end at 91.
  struct Case {
    EndRecord end;
    std::int64_t actual, expected;
    const char* text;
  } cases[] = {
      {{0, 0, 1, 1, 46 + 5, 40, 0},
       91,
       91,
       "\nEnd-of-central-directory record:\n"
       "-------------------------------\n\n"
       "  Actual offset of end-of-central-dir record:          91 (0000005Bh)\n"
       "  Expected offset of end-of-central-dir record:        91 (0000005Bh)\n"
       "  (based on the length of the central directory and its expected offset)\n\n"
       "  This zipfile constitutes the sole disk of a single-part archive; its\n"
       "  central directory contains 1 entry.  The central directory is 51\n"
       "  (00000033h) bytes long, and its (expected) offset in bytes from the\n"
       "  beginning of the zipfile is 40 (00000028h).\n\n"
       "  There is no zipfile comment.\n"},
      {{2, 0, 1, 3, 300, 123456789, 0},
       1000,
       123457089,
       "\nEnd-of-central-directory record:\n"
       "-------------------------------\n\n"
       "  Actual offset of end-of-central-dir record:        1000 (000003E8h)\n"
       "  Expected offset of end-of-central-dir record: 123457089 (075BCE41h)\n"
       "  (based on the length of the central directory and its expected offset)\n\n"
       "  This zipfile constitutes disk 2 of a multi-part archive.  The central\n"
       "  directory starts on disk 0; 1 of its entries is contained within\n"
       "  this zipfile, out of a total of 3 entries.  The entire central\n"
       "  directory is 300 (0000012Ch) bytes long, and its offset in bytes from\n"
       "  the beginning of the zipfile in which it begins is 123456789 (075BCD15h).\n\n"
       "  There is no zipfile comment.\n"},
      {{1, 1, 2, 1, 92, 0, 0},
       92,
       92,
       "\nEnd-of-central-directory record:\n"
       "-------------------------------\n\n"
       "  Actual offset of end-of-central-dir record:          92 (0000005Ch)\n"
       "  Expected offset of end-of-central-dir record:        92 (0000005Ch)\n"
       "  (based on the length of the central directory and its expected offset)\n\n"
       "  This zipfile constitutes disk 1 of a multi-part archive.  The central\n"
       "  directory starts on disk 1; 2 of its entries are contained within\n"
       "  this zipfile, out of a total of 1 entry.  The entire central\n"
       "  directory is 92 (0000005Ch) bytes long, and its offset in bytes from\n"
       "  the beginning of the zipfile in which it begins is 0 (00000000h).\n\n"
       "  There is no zipfile comment.\n"},
  };
  // A fresh state per case, filled in by hand instead of read from an archive, lets the actual and
  // expected offsets disagree freely.
  for (const auto& c : cases) {
    auto s = std::make_unique<EngineState>();
    s->opt.report_format = 10;
    s->archive.current_archive = "x.zip";
    s->archive.end = c.end;
    s->archive.end_record_offset = c.actual;
    s->archive.expected_end_offset = c.expected;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    const EngineResult result = report_header(*s);
    std::fflush(stdout);
    EXPECT_EQ(result, ok);
    // The disk number labels which case failed.
    EXPECT_EQ(enginetest::unix_lines(testing::internal::GetCapturedStdout()), c.text)
        << "disk " << c.end.this_disk;
  }
}

// Whole runs over archives that are parts of a multi-disk set or empty: the
// archive loop's report-mode messages around the header.
TEST(ReportArchive, MultiDiskAndEmpty) {
  zipw::Archive part_with_directory;
  part_with_directory.members.push_back(member("a", 3, 30, 0100644u << 16));
  // The directory starts on this disk, so the report goes on past the header into the entries.
  part_with_directory.this_disk = 1;
  part_with_directory.dir_start_disk = 1;
  zipw::Archive part_without = part_with_directory;
  // The copy differs only in the directory starting on disk 0, which is not this part.
  part_without.dir_start_disk = 0;
  // An archive with no members builds to the 22-byte end record alone, the size the expected
  // archive line states.
  zipw::Archive empty;

  ReportRun t;
  t.put("with.zip", zipw::build(part_with_directory));
  t.put("without.zip", zipw::build(part_without));
  t.put("empty.zip", zipw::build(empty));

  RunOutput r = t.arcinfo({"-v", "with.zip"});
  EXPECT_EQ(r.result, ok);
  EXPECT_NE(r.out.find("  This zipfile constitutes disk 1 of a multi-part archive.  The central\n"
                       "  directory starts on disk 1; 1 of its entries is contained within\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\f\nCentral directory entry #0:\n"), std::string::npos) << r.out;

  r = t.arcinfo({"-s", "without.zip"});
  // The archive line is still printed before the failure. The message and the run summary go to
  // the error stream.
  EXPECT_EQ(r.result, unsupported_archive);
  EXPECT_EQ(r.out, "Archive:  without.zip   " + std::to_string(zipw::build(part_without).size()) +
                       " bytes   1 file\n");
  EXPECT_EQ(r.err,
            "\n     Zipfile is part of a multi-disk archive, and this is not the disk on\n"
            "     which the central zipfile directory begins.\n"
            "\n1 archive had fatal errors.\n");

  r = t.arcinfo({"-s", "empty.zip"});
  // An empty archive counts as a warning. It says "Empty zipfile." after the archive line, and in
  // -v after the end-record section.
  EXPECT_EQ(r.result, warning);
  EXPECT_EQ(r.out, "Archive:  empty.zip   22 bytes   0 files\nEmpty zipfile.\n");
  r = t.arcinfo({"-v", "empty.zip"});
  EXPECT_EQ(r.result, warning);
  EXPECT_NE(r.out.find("  There is no zipfile comment.\n\n  Empty zipfile.\n"), std::string::npos) << r.out;
}

// Report patterns match names exactly as stored, even from FAT, whose names
// the listing and extraction match without regard to case. Every pattern and
// exclusion that matches some member is spared its caution.
TEST(ReportArchive, PatternsMatchCaseSensitively) {
  // All four members have FAT host 0, and three differ only in case.
  zipw::Archive a;
  for (const char* name : {"README.TXT", "readme.txt", "Readme.Txt", "NOTES.DOC"})
    a.members.push_back(member(name, 0, 20, 0x20));
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"-1", "fat.zip", "README.TXT"}, "README.TXT\n", ""},
      {{"-1", "fat.zip", "readme.*"}, "readme.txt\n", ""},
      {{"-1", "fat.zip", "[Rr]*"}, "README.TXT\nreadme.txt\nReadme.Txt\n", ""},
      {{"-1", "fat.zip", "-x", "R*"}, "readme.txt\nNOTES.DOC\n", ""},
      {{"-1", "fat.zip", "notes.doc", "NOTES.DOC", "-x", "*.txt", "*.zip"},
       "NOTES.DOC\n",
       "caution: filename not matched:  notes.doc\n"
       "caution: excluded filename not matched:  *.zip\n"},
  };
  for (auto& c : cases) {
    ReportRun t;
    t.put("fat.zip", zipw::build(a));
    RunOutput r = t.arcinfo(c.args);
    EXPECT_EQ(r.result, ok) << joined(c.args);
    EXPECT_EQ(r.out, c.out) << joined(c.args);
    EXPECT_EQ(r.err, c.err) << joined(c.args);
  }
}

// A volume label's name loses the '.' that split it into 8.3 form; whether a
// member is a label depends on its own host, never on the member before it.
TEST(ReportArchive, VolumeLabelFollowsMembersOwnHost) {
  zipw::Archive a;
  // 0x08 is the volume-label bit only for the FAT and NTFS hosts. The Unix members keep their
  // dots.
  a.members.push_back(member("ABCDEFGH.IJK", 3, 30, 0x08));  // Unix: bit 3 means nothing
  a.members.push_back(member("VOLUMENA.ME", 0, 20, 0x08));   // FAT label
  // This Unix member comes straight after a FAT label, so it would lose its dot if the label state
  // carried over from the member before.
  a.members.push_back(member("ABCDEFGH.XYZ", 3, 30, 0x08));  // Unix again, after a FAT label
  a.members.push_back(member("LABELLAB.EL", 11, 20, 0x08));  // NTFS label
  // 0x20 is the archive bit alone, so this FAT name keeps its dot.
  a.members.push_back(member("NOTALABE.L", 0, 20, 0x20));    // FAT, not a label
  ReportRun t;
  t.put("labels.zip", zipw::build(a));
  RunOutput r = t.arcinfo({"-1", "labels.zip"});
  EXPECT_EQ(r.result, ok);
  EXPECT_EQ(r.out, "ABCDEFGH.IJK\nVOLUMENAME\nABCDEFGH.XYZ\nLABELLABEL\nNOTALABE.L\n");
}

// Type and extra letters of the one-line entry: encryption and text, and the
// data descriptor with or without an extra field.
TEST(ReportArchive, TypeAndExtraLetters) {
  // The first letter is b or t for binary or text, capital when flag bit 0 marks encryption. The
  // second is '-' for neither, 'x' for an extra field only, 'l' for a data descriptor only, and
  // 'X' for both.
  struct Case {
    std::uint16_t flags, internal;
    const char* extra;
    const char* letters;
  } cases[] = {
      {0x0000, 0, "", "b-"},
      {0x0000, 1, "", "t-"},
      {0x0001, 0, "", "B-"},
      {0x0001, 1, "", "T-"},
      {0x0000, 0, "ab\x01\x00z", "bx"},
      {0x0008, 0, "", "bl"},
      {0x0008, 1, "ab\x01\x00z", "tX"},
  };
  for (const auto& c : cases) {
    zipw::Archive a;
    zipw::Member m = member("f", 3, 30, 0100644u << 16);
    m.flags = c.flags;
    m.internal_attr = c.internal;
    m.data = std::string(20, 'd');
    // The extra field holds a zero byte, so its length 5 (ID "ab", size 1, data 'z') is given
    // explicitly rather than taken from the C string. Cases whose text starts with the terminator
    // get no extra field.
    m.central_extra = std::string(c.extra, c.extra[0] ? 5 : 0);
    a.members.push_back(m);
    ReportRun t;
    t.put("l.zip", zipw::build(a));
    // With the header and totals off, output starts at the member line. 28 characters of fixed
    // prefix + 2 letters + " stor" = 35, so only the letters vary.
    RunOutput r = t.arcinfo({"-s-h-t", "l.zip"});
    EXPECT_EQ(r.out.substr(0, 35), std::string("-rw-r--r--  3.0 unx      20 ") + c.letters + " stor")
        << "flags " << c.flags << " internal " << c.internal;
  }
}

// Damaged directories: the message, the result, and what was reported before.
TEST(ReportArchive, DamagedDirectories) {
  const std::string fatal = "\n1 archive had fatal errors.\n";  // the run's summary
  const std::string warned = "\n1 archive had warnings but no fatal errors.\n";
  struct Case {
    const char* what;
    std::function<void(zipw::Archive&)> before;
    // before changes the model before it is built, and after changes the built bytes at offsets
    // the Layout records.
    std::function<void(std::string&, const zipw::Layout&)> after;
    EngineResult result;
    std::string out, err;
  } cases[] = {
      {"second central signature broken", nullptr,
       [](std::string& b, const zipw::Layout& l) { b[l.central_offsets[1] + 2] = 'X'; }, corrupt_archive,
       "one\n", "error:  expected central file header signature not found (file #1).\n" + fatal},
      {"end record counts one entry too few", [](zipw::Archive& a) { a.entries_total = 1; }, nullptr, warning,
       "one\n", "\nnote:  didn't find end-of-central-dir signature at end of central dir.\n" + warned},
      {"end record counts one entry too many", [](zipw::Archive& a) { a.entries_total = 3; }, nullptr,
       corrupt_archive, "one\ntwo\n",
       "error:  expected central file header signature not found (file #2).\n" + fatal},
  };
  for (auto& c : cases) {
    zipw::Archive a;
    a.members.push_back(member("one", 3, 30, 0100644u << 16));
    a.members.push_back(member("two", 3, 30, 0100644u << 16));
    // Cases that need only one of the two hooks leave the other as nullptr.
    if (c.before) c.before(a);
    zipw::Layout layout;
    std::string bytes = zipw::build(a, layout);
    if (c.after) c.after(bytes, layout);
    ReportRun t;
    t.put("bad.zip", bytes);
    RunOutput r = t.arcinfo({"-1", "bad.zip"});
    EXPECT_EQ(r.result, c.result) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

// A directory that ends inside a member's name: the name is taken as far as
// the file goes, and the missing end signature is an unexpected end.
TEST(ReportArchive, DirectoryEndsInsideAName) {
  zipw::Archive a;
  a.members.push_back(member("one", 3, 30, 0100644u << 16));
  a.members.push_back(member("two", 3, 30, 0100644u << 16));
  // After the 3 real name bytes the file holds only the 22-byte end record, 25 bytes in all, so
  // the name runs into it.
  a.members[1].name_length = 200;  // the file ends 25 bytes later
  ReportRun t;
  t.put("cut.zip", zipw::build(a));
  RunOutput r = t.arcinfo({"-1", "cut.zip"});
  EXPECT_EQ(r.result, unexpected_end) << r.err;
  // The rest of the cut name is end-record bytes, so only "one\ntwo" is compared.
  EXPECT_EQ(r.out.substr(0, 7), "one\ntwo") << r.out;
}

// A stated comment length beyond the end of the file: the comment is shown as
// far as it goes, with the notice, and the members are still reported.
TEST(ReportArchive, TruncatedArchiveComment) {
  zipw::Archive a;
  a.members.push_back(member("one", 3, 30, 0100644u << 16));
  a.comment = "short";
  // The stated 50 bytes exceed the 5 that remain in the file.
  a.comment_length = 50;
  ReportRun t;
  t.put("c.zip", zipw::build(a));

  RunOutput r = t.arcinfo({"-1z", "c.zip"});
  // -1 ignores z, so the comment is never read and nothing is reported.
  EXPECT_EQ(r.result, ok) << "-1 shows no comment";
  EXPECT_EQ(r.out, "one\n");

  r = t.arcinfo({"-2z", "c.zip"});
  EXPECT_EQ(r.result, warning);
  // The comment is printed with no newline added, so the first name follows it directly.
  EXPECT_EQ(r.out, "shortone\n");
  EXPECT_EQ(r.err, "\ncaution:  zipfile comment truncated\n\n1 archive had warnings but no fatal errors.\n");

  r = t.arcinfo({"-v", "c.zip"});
  EXPECT_EQ(r.result, warning);
  // The stated length is printed as 50 even though only "short" could be shown. The notice comes
  // before the entries, which are still reported.
  EXPECT_NE(r.out.find("  The zipfile comment is 50 bytes long and contains the following text:\n\n"
                       "======================== zipfile comment begins ==========================\n"
                       "short"
                       "========================= zipfile comment ends ===========================\n"
                       "\n  The zipfile comment is truncated.\n"
                       "\f\nCentral directory entry #0:\n"),
            std::string::npos)
      << r.out;
}

// Report mode by program name, with either path separator (Windows passes
// argument 0 with backslashes), or by -Z in front of the options.
TEST(ReportArchive, ChosenByProgramName) {
  zipw::Archive a;
  a.members.push_back(member("only", 3, 30, 0100644u << 16));
  const std::string bytes = zipw::build(a);
  const std::string archive_line = "Archive:  x.zip   " + std::to_string(bytes.size()) + " bytes   1 file\n";
  struct Case {
    std::vector<std::string> args;
    bool report;
  } cases[] = {
      {{"arcinfo", "-h", "x.zip"}, true},
      {{"/usr/local/bin/ARCINFO", "-h", "x.zip"}, true},
      {{"C:\\TOOLS\\ArcInfo.exe", "-h", "x.zip"}, true},
      {{"ii", "-h", "x.zip"}, true},
      {{"C:\\bin\\unpak.exe", "-Z", "-h", "x.zip"}, true},
      {{"C:\\arcinfo\\unpak.exe", "-h", "x.zip"}, false},
  };
  for (auto& c : cases) {
    ReportRun t;
    t.put("x.zip", bytes);
    const std::string program = c.args[0];
    c.args.erase(c.args.begin());
    c.args.insert(c.args.begin(), program);
    // The run goes through enginetest::run directly because ReportRun::arcinfo would put "arcinfo"
    // in front and force report mode for every case.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(t.dir.path());
    RunOutput r = enginetest::run(*t.state, c.args);
    std::filesystem::current_path(previous);
    // Report-mode runs must print exactly the archive line. Other runs are checked only for
    // rejecting the option.
    if (c.report) {
      EXPECT_EQ(r.result, ok) << program;
      EXPECT_EQ(r.out, archive_line) << program;
    } else {
      EXPECT_EQ(r.result, bad_options) << program << ": -h is no extraction option";
    }
  }
}

}  // namespace
