// What an archive states and what its data holds, when the two disagree:
// ranges that wrap or run past the file, bytes behind a deflate stream,
// a central CRC of other data, methods and encryption flags that differ
// between the headers, data beyond the stated size, and 0x7075 names with a
// NUL. And the file a member replaces: only a complete member takes its
// place (a temporary file renamed over it), so a failed member, a full disk
// or a planted hard link never damage it. Every case runs through the engine
// as `unpak` runs it, in both builds (the Windows one under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/engine_state.h"
#include "engine/printable_name.h"
#include "platform/sys_fault.h"
#include "support/archive_runs.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using archiveruns::run;
using archiveruns::tree;
using archiveruns::write_archive;
using testutil::read_file;
using testutil::ScratchDir;
namespace fs = std::filesystem;

zipw::Member member(const std::string& name, const std::string& data, int method = 0) {
  return archiveruns::ntfs_member(name, data, method);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string pattern(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return data;
}

// Three central entries on one deflated member, each stating a zip64
// compressed size of 2^64 - 30: offset + 30 + size wraps to nearly nothing.
// And one entry whose size runs past the end of the file.
TEST(StatedValues, RangesThatWrapOrRunPastTheFileAreRefused) {
  if (!zipw::have_deflate()) GTEST_SKIP() << "needs zlib";
  ScratchDir dir;
  zipw::Archive wrapped;
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
    zipw::Member m = member(name, std::string(200000, 'z'), 8);
    m.zip64_compressed = true;
    m.zip64_compressed_size = ~std::uint64_t{0} - 29;
    m.local_offset = 0;
    wrapped.members.push_back(m);
  }
  zipw::Archive past;
  zipw::Member m = member("past.bin", std::string(5000, 'p'));
  m.compressed_size = 1u << 30;
  m.uncompressed_size = 1u << 30;
  past.members.push_back(m);
  for (const auto& [name, archive] :
       {std::pair<std::string, zipw::Archive>{"wrapped.zip", wrapped}, {"past.zip", past}}) {
    const std::string zip = write_archive(dir, archive, name);
    for (const char* mode : {"-t", "-o"}) {
      auto r = run({mode, zip, "-d", dir / ("out-" + name)});
      EXPECT_GE(r.result, format_error) << name << " " << mode << "\n" << r.err;
      EXPECT_TRUE(contains(r.err, "runs past the archive's end")) << name << "\n" << r.err;
      EXPECT_FALSE(contains(r.out, " OK")) << name << "\n" << r.out;
    }
    EXPECT_TRUE(tree(dir / ("out-" + name)).empty()) << name;
  }
}

TEST(StatedValues, BytesAfterTheDeflateStreamAreReported) {
  if (!zipw::have_deflate()) GTEST_SKIP() << "needs zlib";
  ScratchDir dir;
  const std::string data = pattern(5000);
  zipw::Archive a;
  zipw::Member m = member("tail.bin", data, 8);
  m.raw = zipw::deflate_raw(data) + "left over";
  a.members.push_back(m);
  const std::string zip = write_archive(dir, a);
  auto r = run({"-t", zip});
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_TRUE(contains(r.err, "tail.bin:  9 compressed bytes after the end of the deflate stream")) << r.err;
  r = run({"-qq", zip, "-d", dir / "out"});
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_EQ(read_file(dir / "out/tail.bin"), data);
}

// The local header (or the data descriptor) and the data agree; the central
// directory states another CRC: an error wherever the member is read.
TEST(StatedValues, CentralCrcIsCompared) {
  ScratchDir dir;
  const std::string data = "the data as stored\n";
  zipw::Archive a;
  zipw::Member plain = member("plain.txt", data);
  plain.crc = zipw::crc32_of("other content");
  plain.local_crc = zipw::crc32_of(data);
  zipw::Member described = member("described.txt", data);
  described.flags = 8;
  described.crc = zipw::crc32_of("other content");
  described.data_descriptor = zipw::data_descriptor(zipw::crc32_of(data), data.size(), data.size(), false);
  for (const zipw::Member& m : {plain, described}) {
    a.members = {m};
    const std::string zip = write_archive(dir, a, m.name + ".zip");
    auto r = run({"-t", zip});
    EXPECT_EQ(r.result, format_error) << m.name << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, "CRC")) << r.err;
    r = run({"-qq", zip, "-d", dir / "out"});
    EXPECT_EQ(r.result, format_error) << m.name << "\n" << r.err;
  }
  // A well-formed member with a data descriptor stays silent.
  zipw::Member good = member("good.txt", data);
  good.flags = 8;
  good.data_descriptor = zipw::data_descriptor(zipw::crc32_of(data), data.size(), data.size(), false);
  a.members = {good};
  auto r = run({"-t", write_archive(dir, a, "good.zip")});
  EXPECT_EQ(r.result, ok) << r.err;
}

TEST(StatedValues, MethodAndEncryptionFlagDisagreements) {
  if (!zipw::have_deflate()) GTEST_SKIP() << "needs zlib";
  ScratchDir dir;
  const std::string data = pattern(3000);
  // Listed as stored, inflated by the local header's method.
  zipw::Member listed_stored = member("method.bin", data);
  listed_stored.raw = zipw::deflate_raw(data);
  listed_stored.local_method = 8;
  listed_stored.uncompressed_size = static_cast<std::uint32_t>(data.size());
  listed_stored.local_uncompressed_size = static_cast<std::uint32_t>(data.size());
  zipw::Archive a;
  a.members = {listed_stored};
  auto r = run({"-qq", write_archive(dir, a, "method.zip"), "-d", dir / "out"});
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_TRUE(contains(r.err, "local header states method 8, central directory 0")) << r.err;
  EXPECT_EQ(read_file(dir / "out/method.bin"), data);

  // Encrypted by the local header only: skipped as encrypted.
  zipw::Member locally_encrypted = member("secret.txt", "not really secret");
  locally_encrypted.local_flags = 1;
  a.members = {locally_encrypted, member("plain.txt", "plain")};
  const std::string zip = write_archive(dir, a, "encrypted.zip");
  for (const char* mode : {"-t", "-o"}) {
    r = run({mode, zip, "-d", dir / "out2"});
    EXPECT_EQ(r.result, warning) << mode << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, "skipping: secret.txt")) << r.err;
    EXPECT_TRUE(contains(r.err, "encrypted (not supported)")) << r.err;
  }
  EXPECT_EQ(tree(dir / "out2"), std::vector<std::string>{"plain.txt"});
}

// A member listed as 1,000 bytes whose data inflates to 4 MiB; one listed
// as empty with data; a stored one with more bytes than its stated size.
TEST(StatedValues, OutputStopsAtTheStatedSize) {
  if (!zipw::have_deflate()) GTEST_SKIP() << "needs zlib";
  ScratchDir dir;
  struct Case {
    const char* name;
    int method;
    std::string data;
    std::uint32_t stated;
  } cases[] = {
      {"bomb.bin", 8, std::string(4u << 20, 'x'), 1000},
      {"empty.bin", 8, "not empty at all", 0},
      {"stored.bin", 0, pattern(70000), 40000},
  };
  for (const Case& c : cases) {
    zipw::Member m = member(c.name, c.data, c.method);
    m.uncompressed_size = c.stated;
    m.local_uncompressed_size = c.stated;
    zipw::Archive a;
    a.members = {m};
    const std::string zip = write_archive(dir, a, std::string(c.name) + ".zip");
    auto r = run({"-qq", zip, "-d", dir / "out"});
    EXPECT_EQ(r.result, format_error) << c.name << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, "data runs past the stated size of " + std::to_string(c.stated) + " bytes"))
        << r.err;
    const std::string written = read_file(dir / ("out/" + std::string(c.name)));
    EXPECT_EQ(written, c.data.substr(0, c.stated)) << c.name;
    r = run({"-t", zip});
    EXPECT_EQ(r.result, format_error) << c.name << "\n" << r.err;
  }
}

// A NUL inside the 0x7075 name is found within the field's own length, and a
// shorter 0x7075 name than the header's is no NUL.
TEST(StatedValues, UnicodePathNulIsFoundInsideItsOwnLength) {
  auto unicode_path = [](const std::string& header_name, const std::string& utf8) {
    std::string block;
    const std::uint32_t crc = zipw::crc32_of(header_name);
    const std::size_t size = 5 + utf8.size();
    block += "\x75\x70";
    block += static_cast<char>(size & 0xFF);
    block += static_cast<char>(size >> 8);
    block += '\x01';
    for (int i = 0; i < 4; ++i) block += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return block + utf8;
  };
  ScratchDir dir;
  struct Case {
    const char* header_name;
    std::string unicode;
    EngineResult result;
    const char* file;  // what is extracted
  } cases[] = {
      {"short.txt", std::string("much-longer.txt\0.evil", 21), warning, "much-longer.txt"},
      {"a-long-header-name.txt", "b.txt", ok, "b.txt"},
  };
  for (const Case& c : cases) {
    zipw::Member m = member(c.header_name, "content");
    m.central_extra = unicode_path(c.header_name, c.unicode);
    m.local_extra = m.central_extra;
    zipw::Archive a;
    a.members = {m};
    const std::string out = dir / ("out-" + std::string(c.file));
    auto r = run({"-o", write_archive(dir, a), "-d", out});
    EXPECT_EQ(r.result, c.result) << c.header_name << "\n" << r.err;
    EXPECT_EQ(contains(r.err, "holds a NUL byte"), c.result == warning) << r.err;
    EXPECT_EQ(tree(out), std::vector<std::string>{c.file});
  }
}

// Names that reach a file written earlier in the same run: the same name
// twice on every build; letter case only on Windows, whose file systems
// ignore it.
TEST(StatedValues, MembersLandingOnAFileOfTheSameRunAreReported) {
  ScratchDir dir;
  zipw::Archive a;
  a.members = {member("twice.txt", "first"), member("twice.txt", "second")};
  auto r = run({"-o", write_archive(dir, a, "twice.zip"), "-d", dir / "out"});
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_TRUE(contains(r.err, "twice.txt:  a file written earlier in this run is there already")) << r.err;
  EXPECT_EQ(read_file(dir / "out/twice.txt"), "second");

  a.members = {member("Readme.txt", "first"), member("README.TXT", "second")};
  r = run({"-o", write_archive(dir, a, "case.zip"), "-d", dir / "case"});
#ifdef _WIN32
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_TRUE(contains(r.err, "README.TXT:  a file written earlier in this run")) << r.err;
  EXPECT_EQ(tree(dir / "case").size(), 1u);
#else
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(tree(dir / "case"), (std::vector<std::string>{"README.TXT", "Readme.txt"}));
#endif
  // An existing file from before the run is no such case.
  r = run({"-o", write_archive(dir, a, "case.zip"), "-d", dir / "case", "Readme.txt"});
  EXPECT_EQ(r.result, ok) << r.err;
}

// Windows: the names it opens as devices (COM0, LPT0, COM with a superscript
// digit) are renamed, and ':' becomes '_' with a warning. The native build
// keeps the devices' names and maps ':' silently.
TEST(StatedValues, WindowsReservedNamesAndColon) {
  ScratchDir dir;
  zipw::Archive a;
  a.members = {member("COM0.txt", "0"), member("lpt0", "1"), member("COM\xC2\xB9.log", "2"),
               member("a:b.txt", "3")};
  for (zipw::Member& m : a.members) m.flags = 0x800;  // UTF-8 names
  auto r = run({"-o", write_archive(dir, a), "-d", dir / "out"});
  const std::vector<std::string> files = tree(dir / "out");
#ifdef _WIN32
  EXPECT_EQ(r.result, warning) << r.err;
  // (Names beyond ASCII are compared in the messages: the narrow names of
  // std::filesystem are in the ANSI code page here.)
  EXPECT_EQ(files.size(), 4u);
  for (const char* name : {"_COM0.txt", "_lpt0", "a_b.txt"})
    EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
  EXPECT_TRUE(contains(r.err, "_COM\xC2\xB9.log")) << r.err;
  EXPECT_TRUE(contains(r.err, "a:b.txt:  unsafe name mapped to")) << r.err;
#else
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(files, (std::vector<std::string>{"COM0.txt", "COM\xC2\xB9.log", "a_b.txt", "lpt0"}));
#endif
}

// A UTF-8 directory with a last part that is not UTF-8: the native build
// writes the bytes as they are; Windows cannot reach such a path and refuses
// the member with its own message instead of reporting a full disk.
TEST(StatedValues, NameMixingUtf8WithOtherBytes) {
  ScratchDir dir;
  zipw::Member m = member("d\xC3\xA9j\xC3\xA0/caf\xE9.txt", "mixed");
  m.flags = 0x800;
  zipw::Archive a;
  a.members = {m, member("plain.txt", "plain")};
  auto r = run({"-o", write_archive(dir, a), "-d", dir / "out"});
#ifdef _WIN32
  EXPECT_EQ(r.result, format_error) << r.err;
  EXPECT_TRUE(contains(r.err, "name mixes UTF-8 with bytes of another encoding")) << r.err;
  EXPECT_EQ(tree(dir / "out"), std::vector<std::string>{"plain.txt"});
#else
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(read_file(dir / "out/d\xC3\xA9j\xC3\xA0/caf\xE9.txt"), "mixed");
#endif
}

// ---- control characters in what is printed ----

TEST(PrintedText, ControlsAreShownEscaped) {
  struct Case {
    std::string text;
    bool line_breaks;
    std::string shown;
  } cases[] = {
      {"plain name.txt", false, "plain name.txt"},
      {"esc\x1b[2Jbel\x07", false, "esc^[[2Jbel^G"},
      {"del\x7f", false, "del^?"},
      {"csi\xc2\x9b"
       "31m",
       false, "csi<U+009B>31m"},
      {"osc\xc2\x9d", false, "osc<U+009D>"},
      {"raw\x9b"
       "31m",
       false, "raw\\x9B31m"},
      {"exe.\xe2\x80\xaetxt", false, "exe.<U+202E>txt"},
      {"iso\xe2\x81\xa6x", false, "iso<U+2066>x"},
      {"caf\xc3\xa9 \xc4\x80 \xe2\x82\xac", false,
       "caf\xc3\xa9 \xc4\x80 \xe2\x82\xac"},  // continuations 0x80..0x9F
      {"latin \xe9\xff", false, "latin \xe9\xff"},
      {"two\nlines\tand\r", true, "two\nlines\tand^M"},
      {"two\nlines", false, "two^Jlines"},
  };
  for (const Case& c : cases) {
    std::array<char, printable_name_capacity> out{};
    printable_copy(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size(), out.data(),
                   out.size(), c.line_breaks);
    EXPECT_EQ(std::string(out.data()), c.shown) << "input: " << c.text;
  }
}

// Every output that shows a name or a comment: the listings, the test and
// extraction lines, the comments (-z, -v) and the report (-Z).
TEST(PrintedText, NoControlReachesTheTerminal) {
  ScratchDir dir;
  zipw::Member m = member(
      "bell\x7f\xc2\x9b"
      "31m\xe2\x80\xaetxt.exe",
      "data");
  m.flags = 0x800;
  m.comment =
      "member\x07"
      "comment\xc2\x9d";
  zipw::Archive a;
  a.members = {m};
  a.comment =
      "archive\x1b[2J\x9b"
      "comment";
  const std::string zip = write_archive(dir, a);
  const std::vector<std::vector<std::string>> runs = {
      {"-l", zip}, {"-v", zip},      {"-t", zip}, {"-z", zip}, {"-o", zip, "-d", dir / "out"},
      {"-Z", zip}, {"-Z", "-v", zip}};
  for (const auto& args : runs) {
    auto r = run(args);
    const std::string printed = r.out + r.err;
    for (const char* raw : {"\x07", "\x7f", "\x1b", "\x9b", "\x9d", "\xe2\x80\xae"})
      EXPECT_FALSE(contains(printed, raw)) << args[0] << " prints a raw control: " << printed;
  }
  auto r = run({"-v", zip});
  EXPECT_TRUE(contains(r.out, "bell^?<U+009B>31m<U+202E>txt.exe")) << r.out;
  EXPECT_TRUE(contains(r.out, "member^Gcomment<U+009D>")) << r.out;
  r = run({"-z", zip});
  EXPECT_TRUE(contains(r.out, "archive^[[2J\\x9Bcomment")) << r.out;
}

// ---- the file a member replaces ----

class RecordingHooks final : public EngineHooks {
 public:
  int ask_yes_no(HookText, HookText, const char*, int) override { return 0; }
  void member_output_done(const char* path, bool existed, bool complete, const WrittenFile* written) override {
    done.push_back(std::string(fs::path(path).filename().string()) + (existed ? " existed" : " new") +
                   (complete ? " complete" : " failed"));
    if (written != nullptr) {
      char facts[40];
      std::snprintf(facts, sizeof facts, " %llu %08lx", static_cast<unsigned long long>(written->size),
                    static_cast<unsigned long>(written->crc));
      done.back() += facts;
    }
  }
  std::vector<std::string> done;
};

// Each failure leaves the existing file whole and no temporary file behind:
// a bad CRC, data beyond the stated size, and a full disk (with either reply).
TEST(ReplacedFiles, AFailedMemberNeverDestroysTheFileItWasToReplace) {
  ScratchDir dir;
  const std::string old_content = "the user's file, whole\n";
  const std::string data = pattern(100000);
  struct Case {
    const char* what;
    bool bad_crc;
    bool overflow;
    const char* reply;  // disk full: the answer to the write-error question; else nullptr
    EngineResult result;
  } cases[] = {
      {"bad CRC", true, false, nullptr, format_error},
      {"beyond the stated size", false, true, nullptr, format_error},
      {"full disk, stop", false, false, "n\n", disk_full},
      {"full disk, go on", false, false, "y\n", disk_full},
  };
  for (const Case& c : cases) {
    ScratchDir out;
    testutil::write_file(out / "VOK.EXE", old_content);
    zipw::Member m = member("VOK.EXE", data);
    if (c.bad_crc) m.crc = m.local_crc = zipw::crc32_of("something else");
    if (c.overflow) m.uncompressed_size = m.local_uncompressed_size = 5000;
    zipw::Archive a;
    a.members = {m, member("NEW.TXT", "new file")};
    const std::string zip = write_archive(dir, a,
                                          std::string("replace") +
                                              (c.bad_crc    ? "1"
                                               : c.overflow ? "2"
                                                            : "3") +
                                              ".zip");
    RecordingHooks hooks;
    auto s = std::make_unique<EngineState>();
    s->hooks = &hooks;
#if defined(VOK_TEST_SEAMS)
    if (c.reply != nullptr) {
      testutil::set_stdin(dir, c.reply);
      sys::fault_arm(sys::Fault::full_disk, 1);
    }
#else
    if (c.reply != nullptr) continue;
#endif
    auto r = run(*s, {"-o", zip, "-d", out.str()});
#if defined(VOK_TEST_SEAMS)
    sys::fault_clear_all();
#endif
    EXPECT_EQ(r.result, c.result) << c.what << "\n" << r.err;
    EXPECT_EQ(read_file(out / "VOK.EXE"), old_content) << c.what;
    EXPECT_TRUE(contains(r.err, "VOK.EXE:  the existing file is left as it was")) << c.what << "\n" << r.err;
    std::vector<std::string> left = tree(out.str());
    left.erase(std::remove(left.begin(), left.end(), "NEW.TXT"), left.end());
    EXPECT_EQ(left, std::vector<std::string>{"VOK.EXE"}) << c.what << ": no temporary file is left";
    ASSERT_FALSE(hooks.done.empty()) << c.what;
    EXPECT_EQ(hooks.done[0], "VOK.EXE existed failed") << c.what;
  }
}

// A complete member replaces the existing file (a read-only one too) and
// gets its time; the hooks hear which files existed.
TEST(ReplacedFiles, ACompleteMemberReplacesTheFile) {
  ScratchDir dir;
  ScratchDir out;
  testutil::write_file(out / "OLD.TXT", "old");
  fs::permissions(out / "OLD.TXT", fs::perms::owner_read | fs::perms::group_read);
  zipw::Archive a;
  a.members = {member("OLD.TXT", "replaced"), member("NEW.TXT", "created")};
  RecordingHooks hooks;
  auto s = std::make_unique<EngineState>();
  s->hooks = &hooks;
  auto r = run(*s, {"-o", write_archive(dir, a), "-d", out.str()});
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(read_file(out / "OLD.TXT"), "replaced");
  EXPECT_EQ(tree(out.str()), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
  // Each complete file comes with what the engine wrote and checked.
  char replaced[32], created[32];
  std::snprintf(replaced, sizeof replaced, " 8 %08lx", static_cast<unsigned long>(zipw::crc32_of("replaced")));
  std::snprintf(created, sizeof created, " 7 %08lx", static_cast<unsigned long>(zipw::crc32_of("created")));
  EXPECT_EQ(hooks.done, (std::vector<std::string>{std::string("OLD.TXT existed complete") + replaced,
                                                   std::string("NEW.TXT new complete") + created}));
  const auto time = fs::last_write_time(out / "OLD.TXT");
  EXPECT_EQ(time, fs::last_write_time(out / "NEW.TXT")) << "the member's time, as for a new file";
}

// Line ends converted on the way (-a): the file holds other bytes than the
// archive's CRC covers, so the hooks get no size and CRC to record.
TEST(ReplacedFiles, ConvertedLineEndsComeWithoutWrittenFacts) {
  ScratchDir dir;
  ScratchDir out;
  zipw::Archive a;
  zipw::Member text = member("NOTES.TXT", "one\ntwo\n");
  text.internal_attr = 1;  // a text member
  a.members = {text};
  RecordingHooks hooks;
  auto s = std::make_unique<EngineState>();
  s->hooks = &hooks;
  auto r = run(*s, {"-aa", write_archive(dir, a), "-d", out.str()});
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(read_file(out / "NOTES.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(hooks.done, std::vector<std::string>{"NOTES.TXT new complete"});
}

#ifndef _WIN32
// OUT/f hard-linked to a file outside OUT: the member replaces the name,
// the file outside keeps its data and mode, with and without -o.
TEST(ReplacedFiles, APlantedHardLinkIsNotWrittenThrough) {
  for (const char* option : {"-o", "-q"}) {
    ScratchDir dir;
    ScratchDir outside;
    testutil::write_file(outside / "precious", "outside data\n");
    ASSERT_EQ(::chmod((outside / "precious").c_str(), 0640), 0);
    fs::create_directories(dir / "out");
    ASSERT_EQ(::link((outside / "precious").c_str(), (dir / "out/f").c_str()), 0);
    zipw::Member m = member("f", "member data\n");
    m.host_made = 3;
    m.external_attr = (0100755u << 16);
    zipw::Archive a;
    a.members = {m};
    auto r = run({option, write_archive(dir, a), "-d", dir / "out"});
    EXPECT_EQ(r.result, ok) << option << "\n" << r.err;
    EXPECT_EQ(read_file(dir / "out/f"), "member data\n") << option;
    EXPECT_EQ(read_file(outside / "precious"), "outside data\n") << option;
    struct stat st {};
    ASSERT_EQ(::stat((outside / "precious").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << option;
    EXPECT_EQ(st.st_nlink, 1u) << option;
  }
}
#endif

}  // namespace
