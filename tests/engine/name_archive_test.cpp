// Member names on disk, in listings and in pattern matching: code page 437
// names of FAT, HPFS and NTFS hosts become UTF-8, a UTF-8 flag is honoured,
// the Unicode path field is used when its CRC matches the header's name, and
// names of other hosts are kept as stored. Unix-made members get their
// permission bits (natively).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "platform/sys_fsops.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace {

using testutil::ScratchDir;
namespace fs = std::filesystem;

using enginetest::run_unpak;


std::string utf8_of(const fs::path& p) {
  const std::u8string u = p.generic_u8string();
  return std::string(u.begin(), u.end());
}

// Paths of the regular files below root, relative, as UTF-8.
std::vector<std::string> files_below(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(utf8_of(fs::relative(e.path(), root)));
  return out;
}

std::string unicode_path_extra(const std::string& stored, const std::string& utf8, std::uint32_t crc_xor = 0) {
  std::string b = "\x75\x70";
  const std::size_t size = 5 + utf8.size();
  b += static_cast<char>(size & 0xFF);
  b += static_cast<char>(size >> 8);
  b += '\x01';
  const std::uint32_t crc = zipw::crc32_of(stored) ^ crc_xor;
  for (int i = 0; i < 4; ++i) b += static_cast<char>((crc >> (8 * i)) & 0xFF);
  return b + utf8;
}

struct NameCase {
  const char* what;
  std::string stored;
  std::uint8_t host;
  std::uint16_t flags;
  std::string extra;     // central and local
  std::string on_disk;   // UTF-8
};

std::vector<NameCase> name_cases() {
  return {
      {"FAT, code page 437 (and lowercased, as FAT names are)", "M\x81LL.TXT", 0, 0, "", "müll.txt"},
      {"NTFS, code page 437", "Gr\x94\xE1" "e\x9C.txt", 11, 0, "", "Größe£.txt"},
      {"HPFS, box drawing", "\xC9\xCD\xBB.txt", 6, 0, "", "╔═╗.txt"},
      {"UTF-8 flag", "Stra\xC3\x9F" "e/\xE6\x97\xA5.txt", 11, 0x0800, "", "Straße/日.txt"},
      {"UTF-8 flag on FAT: only ASCII letters are lowercased", "\xC3\x84RGER.TXT", 0, 0x0800, "", "Ärger.txt"},
      {"Unix, UTF-8 without the flag", "\xC3\xA9t\xC3\xA9.txt", 3, 0, "", "été.txt"},
      {"Unicode path with a matching CRC", "M\x81LL.TXT", 0, 0, unicode_path_extra("M\x81LL.TXT", "Müll.Txt"),
       "Müll.Txt"},
      {"Unicode path with a stale CRC", "M\x81LL.TXT", 0, 0, unicode_path_extra("M\x81LL.TXT", "Other.txt", 1),
       "müll.txt"},
      {"plain ASCII", "Plain-Name.TXT", 11, 0, "", "Plain-Name.TXT"},
  };
}

TEST(UnicodeNames, ReachTheDiskAsUnicode) {
  for (const NameCase& c : name_cases()) {
    ScratchDir dir;
    zipw::Archive a;
    zipw::Member m;
    m.name = c.stored;
    m.data = "data";
    m.host_made = c.host;
    m.flags = c.flags;
    m.central_extra = m.local_extra = c.extra;
    a.members.push_back(m);
    ASSERT_TRUE(zipw::write_file(dir / "n.zip", zipw::build(a)));
    auto x = run_unpak({"-qq", dir / "n.zip", "-d", dir / "out"});
    EXPECT_EQ(x.result, ok) << c.what << "\n" << x.err;
    EXPECT_EQ(files_below(dir.path() / "out"), std::vector<std::string>{c.on_disk}) << c.what;
    auto l = run_unpak({"-l", dir / "n.zip"});
    EXPECT_NE(l.out.find(c.on_disk), std::string::npos) << c.what << "\n" << l.out;
  }
}

// Patterns are matched against the converted name.
TEST(UnicodeNames, PatternsSeeTheConvertedName) {
  ScratchDir dir;
  zipw::Archive a;
  for (const char* stored : {"M\x81LL.TXT", "MAIL.TXT", "\x8E" "RGER.DOC"}) {
    zipw::Member m;
    m.name = stored;
    m.data = stored;
    m.host_made = 11;
    a.members.push_back(m);
  }
  ASSERT_TRUE(zipw::write_file(dir / "p.zip", zipw::build(a)));
  auto x = run_unpak({"-qq", dir / "p.zip", "MüLL.*", "Ä*", "-d", dir / "out"});
  EXPECT_EQ(x.result, ok) << x.err;
  std::vector<std::string> files = files_below(dir.path() / "out");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"MüLL.TXT", "ÄRGER.DOC"}));
}

// A code page 437 name grows in UTF-8: 150 bytes of "\x81" are 300 bytes of
// "ü", past the 260 a name may have. Such a name is never cut silently: an
// extraction refuses the member (the rest goes on), a test or a listing
// warns. A name that still fits (120 of them: 240 bytes, within the 255 a
// file name may have) is taken whole.
TEST(UnicodeNames, NameTooLongInUtf8) {
  ScratchDir dir;
  zipw::Archive a;
  for (const std::string& stored : {std::string(150, '\x81'), std::string(120, '\x81'), std::string("short.txt")}) {
    zipw::Member m;
    m.name = stored;
    m.data = "data of " + std::to_string(stored.size());
    m.host_made = 11;
    a.members.push_back(m);
  }
  ASSERT_TRUE(zipw::write_file(dir / "g.zip", zipw::build(a)));
  std::string fitting;
  for (int i = 0; i < 120; ++i) fitting += "ü";
  const std::string cut_warning = "filename too long in UTF-8";

  // Extraction with no -d, from inside the folder, so the 240-byte name fits the path limit.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  auto x = run_unpak({"-qq", "g.zip"});
  fs::current_path(before);
  EXPECT_EQ(x.result, 2) << x.err;
  EXPECT_NE(x.err.find("name too long in UTF-8 (more than 260 bytes); not extracted"), std::string::npos) << x.err;
  std::vector<std::string> files = files_below(dir.path());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"g.zip", "short.txt", fitting})) << x.err;

  auto t = run_unpak({"-t", dir / "g.zip"});
  EXPECT_EQ(t.result, 1) << t.err;
  EXPECT_NE(t.err.find(cut_warning), std::string::npos) << t.err;

  for (const char* mode : {"-l", "-Z"}) {
    auto l = run_unpak({mode, dir / "g.zip"});
    EXPECT_EQ(l.result, 1) << mode << ": " << l.err;
    EXPECT_EQ(l.err.find(cut_warning), l.err.rfind(cut_warning)) << mode << ": one warning, for the long name\n" << l.err;
    EXPECT_NE(l.err.find(cut_warning), std::string::npos) << mode << ": " << l.err;
  }
}

#ifndef _WIN32
// Unix-made members get their permission bits, without set-id and sticky
// bits and with the umask applied; other hosts keep the read-only mapping.
TEST(MemberPermissions, UnixModes) {
  const unsigned mask = sys::file_creation_mask();
  struct Case {
    const char* name;
    std::uint8_t host;
    std::uint32_t external;
    unsigned expected;
  } cases[] = {
      {"run.sh", 3, 0100755u << 16, 0755u & ~mask},
      {"plain.txt", 3, 0100644u << 16, 0644u & ~mask},
      {"private.key", 3, 0100600u << 16, 0600u & ~mask},
      {"setuid", 3, 0104755u << 16, 0755u & ~mask},
      {"sticky-group", 3, 0103775u << 16, 0775u & ~mask},
      {"untyped", 3, 0000640u << 16, 0640u & ~mask},
      {"no-mode", 3, 0, 0666u & ~mask},
      {"link", 3, 0120777u << 16, 0666u & ~mask},
      {"fat-readonly", 0, 0x21, 0444u & ~mask},
      {"fat-archive", 0, 0x20, 0666u & ~mask},
  };
  ScratchDir dir;
  zipw::Archive a;
  for (const Case& c : cases) {
    zipw::Member m;
    m.name = c.name;
    m.data = "x";
    m.host_made = c.host;
    m.external_attr = c.external;
    a.members.push_back(m);
  }
  ASSERT_TRUE(zipw::write_file(dir / "m.zip", zipw::build(a)));
  auto x = run_unpak({"-qq", dir / "m.zip", "-d", dir / "out"});
  EXPECT_EQ(x.result, ok) << x.err;
  for (const Case& c : cases) {
    const auto perms = fs::status(dir.path() / "out" / c.name).permissions();
    EXPECT_EQ(static_cast<unsigned>(perms) & 07777u, c.expected) << c.name;
  }
}
#endif

}  // namespace
