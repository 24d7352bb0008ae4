// Zip64 archives made by the test writer: sizes and offsets in zip64 extra
// blocks (forced on small data), the zip64 end record and locator, data
// descriptors of 64-bit sizes, sizes beyond 4 GiB in listings and more than
// 65535 members.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace {

using testutil::read_file;
using testutil::ScratchDir;
namespace fs = std::filesystem;

using enginetest::run_unpak;

std::string text(std::size_t n) {
  std::string t;
  while (t.size() < n) t += "zip64 records on small data, " + std::to_string(t.size()) + "\n";
  t.resize(n);
  return t;
}

zipw::Member member(const std::string& name, const std::string& data, int method) {
  zipw::Member m;
  m.name = name;
  m.data = data;
  m.method = method;
  m.host_made = 3;
  m.version_made = 45;
  m.version_needed = 45;
  m.external_attr = 0100644u << 16;
  return m;
}

std::string write_archive(const ScratchDir& dir, const zipw::Archive& a, const std::string& name = "z.zip") {
  const std::string path = dir / name;
  EXPECT_TRUE(zipw::write_file(path, zipw::build(a)));
  return path;
}

// Every way the records may carry a member's values; each archive must test
// clean and extract to its data.
TEST(Zip64Archive, RecordsForcedOnSmallData) {
  if (!zipw::have_deflate()) GTEST_SKIP() << "built without zlib";
  struct Case {
    const char* what;
    zipw::Archive archive;
    int result;
  };
  std::vector<Case> cases;
  {
    zipw::Archive a;
    a.members.push_back(member("all/fields.txt", text(5000), 8));
    a.members.back().zip64_all();
    a.members.push_back(member("stored.bin", text(300), 0));
    a.members.back().zip64_all();
    a.zip64_end = true;
    cases.push_back({"every field in zip64 records", a, 0});
  }
  {
    zipw::Archive a;
    a.members.push_back(member("offset-only.txt", text(100), 8));
    a.members.back().zip64_offset = true;
    a.members.push_back(member("sizes-only.txt", text(100), 8));
    a.members.back().zip64_uncompressed = a.members.back().zip64_compressed = true;
    cases.push_back({"zip64 extra blocks, classic end record", a, 0});
  }
  {
    zipw::Archive a;
    zipw::Member m = member("descriptor.txt", text(2000), 8);
    m.zip64_uncompressed = m.zip64_compressed = true;
    m.flags = 0x0008;
    m.local_crc = 0;
    const std::string packed = zipw::deflate_raw(m.data);
    m.zip64_compressed_size = packed.size();
    m.zip64_uncompressed_size = m.data.size();
    m.data_descriptor = zipw::data_descriptor(zipw::crc32_of(m.data), packed.size(), m.data.size(), true);
    a.members.push_back(m);
    a.members.push_back(member("behind.txt", "after the descriptor\n", 0));
    a.zip64_end = true;
    cases.push_back({"data descriptor of 64-bit sizes", a, 0});
  }
  {
    zipw::Archive a;
    a.members.push_back(member("x.txt", text(700), 8));
    a.members.back().zip64_all();
    a.zip64_end = true;
    a.zip64_end_offset = 12345;  // the locator is wrong: the record lies right before it
    cases.push_back({"locator with a wrong offset", a, 0});
  }
  {
    zipw::Archive a;
    a.prefix = std::string(300, 'S');  // a self-extractor stub, offsets not adjusted
    a.members.push_back(member("x.txt", text(700), 8));
    a.members.back().zip64_all();
    a.zip64_end = true;
    cases.push_back({"bytes in front of a zip64 archive", a, 1});
  }
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string zip = write_archive(dir, c.archive);
    auto t = run_unpak({"-t", zip});
    EXPECT_EQ(t.result, c.result) << c.what << "\n" << t.out << t.err;
    EXPECT_NE(t.out.find("No errors detected"), std::string::npos) << c.what << "\n" << t.out << t.err;
    auto x = run_unpak({"-qq", zip, "-d", dir / "out"});
    EXPECT_EQ(x.result, c.result) << c.what << "\n" << x.err;
    for (const zipw::Member& m : c.archive.members)
      EXPECT_EQ(read_file(dir / ("out/" + m.name)), m.data) << c.what << ": " << m.name;
  }
}

// A central header that marks a field as zip64 without a zip64 block to
// take it from is a damaged header: the member is not extracted.
TEST(Zip64Archive, MarkedFieldWithoutBlock) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(member("lost.txt", text(100), 0));
  a.members.back().compressed_size = 0xFFFFFFFFu;
  a.members.push_back(member("fine.txt", "fine\n", 0));
  const std::string zip = write_archive(dir, a);
  auto x = run_unpak({"-qq", zip, "-d", dir / "out"});
  EXPECT_GE(x.result, format_error) << x.err;
  EXPECT_NE(x.err.find("lost.txt"), std::string::npos) << x.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "lost.txt"));
  EXPECT_EQ(read_file(dir / "out/fine.txt"), "fine\n");
}

// A zip64 end record may state any 64-bit directory offset and size; those
// no file can hold are a corrupt archive, never an overflowing offset sum
// (found by fuzzing whole archives: offset + prefix overflowed in the seek).
TEST(Zip64Archive, DirectoryOffsetsBeyondAnyFileAreRefused) {
  struct Case {
    const char* what;
    std::uint64_t dir_offset;
    std::uint64_t dir_size;
  } cases[] = {
      {"offset near 2^63", 0x7FFFFFFFFFFFFFF0ull, 0x60},
      {"offset with the top bit set", 0xC000000000000000ull, 0x60},
      {"offset and size that wrap", 0xFFFFFFFFFFFFFF00ull, 0x200},
      {"size near 2^64", 0, 0xFFFFFFFFFFFFFFF0ull},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    zipw::Archive a;
    a.members.push_back(member("a.txt", "a\n", 0));
    a.zip64_end = true;
    a.zip64_dir_offset = c.dir_offset;
    a.zip64_dir_size = c.dir_size;
    const std::string zip = write_archive(dir, a);
    for (const char* option : {"-t", "-v"}) {
      auto r = run_unpak({option, zip});
      EXPECT_EQ(r.result, corrupt_archive) << c.what << " " << option << "\n" << r.out << r.err;
      EXPECT_NE(r.err.find("out of range"), std::string::npos) << c.what << " " << option << "\n" << r.err;
    }
  }
}

// A zip64 end record may state any entry count. The members that are there
// extract intact and the shortfall is reported; a forged count costs no
// memory (it once sized an allocation of count x 24 bytes, and a count cut
// to 32 bits at that).
TEST(Zip64Archive, EntryCountsBeyondTheFileAreReportedNotAllocated) {
  for (const std::uint64_t stated : {std::uint64_t{0x80000001}, std::uint64_t{1} << 40, ~std::uint64_t{0}}) {
    ScratchDir dir;
    zipw::Archive a;
    a.members.push_back(member("a.txt", "first\n", 0));
    a.members.push_back(member("b.txt", text(3000), 8));
    a.members.push_back(member("c.txt", "third\n", 0));
    a.zip64_end = true;
    a.zip64_entries = stated;
    const std::string zip = write_archive(dir, a);
    auto r = run_unpak({"-o", zip, "-d", dir / "out"});
    EXPECT_NE(r.result, ok) << stated << "\n" << r.out << r.err;
    EXPECT_EQ(read_file(dir / "out/a.txt"), "first\n") << stated;
    EXPECT_EQ(read_file(dir / "out/b.txt"), text(3000)) << stated;
    EXPECT_EQ(read_file(dir / "out/c.txt"), "third\n") << stated;
  }
}

// Sizes above 4 GiB (stated in zip64 blocks; the data is not there) show in
// full in the listings: the verbose listing, its totals and the report line.
TEST(Zip64Archive, SizesBeyondFourGiBAreListedInFull) {
  ScratchDir dir;
  zipw::Archive a;
  zipw::Member m = member("huge.bin", "", 0);
  m.zip64_uncompressed = m.zip64_compressed = true;
  m.zip64_uncompressed_size = 5000000000ull;
  m.zip64_compressed_size = 4300000000ull;
  a.members.push_back(m);
  a.zip64_end = true;
  const std::string zip = write_archive(dir, a);
  auto v = run_unpak({"-v", zip});
  EXPECT_NE(v.out.find("5000000000"), std::string::npos) << v.out << v.err;
  EXPECT_NE(v.out.find("4300000000"), std::string::npos) << v.out;
  auto l = run_unpak({"-Z", "-l", zip});
  EXPECT_NE(l.out.find("5000000000"), std::string::npos) << l.out << l.err;
  EXPECT_NE(l.out.find("4300000000"), std::string::npos) << l.out;
}

// More than 65535 members: the classic end record cannot count them, the
// zip64 end record does.
TEST(Zip64Archive, SeventyThousandMembersListAndExtract) {
  constexpr int count = 70000;
  zipw::Archive a;
  a.members.reserve(count);
  for (int i = 0; i < count; ++i) {
    zipw::Member m;
    m.name = "d" + std::to_string(i / 1000) + "/m" + std::to_string(i);
    m.data = std::to_string(i);
    m.host_made = 3;
    m.external_attr = 0100644u << 16;
    a.members.push_back(std::move(m));
  }
  a.zip64_end = true;
  ScratchDir dir;
  const std::string zip = write_archive(dir, a);
  auto l = run_unpak({"-l", zip});
  EXPECT_EQ(l.result, ok) << l.err.substr(0, 500);
  // The totals line: the sum of the sizes (the digits of 0..69999) and the member count.
  EXPECT_EQ(l.out.substr(l.out.rfind("-------\n") + 8), " 338890                    70000  \n");
#ifdef _WIN32
  // Under Wine 70000 file creations take minutes: every member is tested,
  // the last thousand are written.
  auto t = run_unpak({"-t", "-qq", zip});
  EXPECT_EQ(t.result, ok) << t.err.substr(0, 500);
  const std::vector<std::string> written = {"-qq", zip, "d69/*", "-d", dir / "out"};
  const std::size_t expected_files = 1000;
#else
  const std::vector<std::string> written = {"-qq", zip, "-d", dir / "out"};
  const std::size_t expected_files = count;
#endif
  auto x = run_unpak(written);
  EXPECT_EQ(x.result, ok) << x.err.substr(0, 500);
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path() / "out"))
    if (e.is_regular_file()) ++files;
  EXPECT_EQ(files, expected_files);
  EXPECT_EQ(read_file(dir / "out/d69/m69999"), "69999");
  EXPECT_EQ(read_file(dir / "out/d69/m69000"), "69000");
}

}  // namespace
