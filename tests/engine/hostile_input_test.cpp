// Archives that lie and places that bite: names that differ between the two
// headers, sizes that do not match the data, entries that share their data,
// names with control bytes or a NUL, members that would replace the archive
// itself, links and FIFOs in the way, and extraction directories too long for
// any member. Each case checks the result, the message and what is (and is
// not) on disk afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "platform/sys_test_link.h"
#include "support/archive_runs.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using testutil::read_file;
using testutil::ScratchDir;
namespace fs = std::filesystem;

using archiveruns::run;
using archiveruns::tree;
using archiveruns::write_archive;

zipw::Member member(const std::string& name, const std::string& data, int method = 0) {
  return archiveruns::ntfs_member(name, data, method);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The listing shows a member as readme.txt; its local header says .bashrc.
TEST(HostileInput, LocalNameDiffersFromCentralName) {
  ScratchDir dir;
  zipw::Archive a;
  zipw::Member m = member("readme.txt", "harmless\n");
  m.local_name = ".bashrc";
  a.members.push_back(m);
  a.members.push_back(member("other.txt", "other\n"));
  std::string zip = write_archive(dir, a);

  auto r = run({"-qq", zip, "-d", dir / "out"});
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_EQ(read_file(dir / "out/readme.txt"), "harmless\n");
  EXPECT_FALSE(fs::exists(dir / "out/.bashrc"));
  EXPECT_EQ(read_file(dir / "out/other.txt"), "other\n");
  EXPECT_TRUE(contains(r.err, "readme.txt") && contains(r.err, ".bashrc")) << r.err;

  // Excluding the listed name leaves nothing of that member on disk.
  r = run({"-qq", zip, "-x", "readme.txt", "-d", dir / "out2"});
  EXPECT_EQ(tree(dir / "out2"), std::vector<std::string>{"other.txt"});
  r = run({"-qq", zip, "-x", ".bashrc", "-d", dir / "out3"});
  EXPECT_FALSE(fs::exists(dir / "out3/.bashrc"));

  r = run({"-t", zip});
  EXPECT_EQ(r.result, warning) << r.err;
  EXPECT_TRUE(contains(r.out, "testing: readme.txt")) << r.out;
  EXPECT_TRUE(contains(r.err, ".bashrc")) << r.err;
}

// Empty fields replace the ones read before them: a local header without a
// name differs from its central name (it used to keep the central name read
// just before, so the difference passed unseen: found by fuzzing), and a
// nameless central entry does not take the previous member's name.
TEST(HostileInput, EmptyNamesAreNotTakenFromTheEntryBefore) {
  ScratchDir dir;
  zipw::Archive a;
  zipw::Member m = member("readme.txt", "harmless\n");
  m.local_name = "";
  a.members.push_back(m);
  std::string zip = write_archive(dir, a);
  for (const char* option : {"-t", "-o"}) {
    auto r = run({option, zip, "-d", dir / "out"});
    EXPECT_EQ(r.result, warning) << option << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, "local header names it ;")) << option << "\n" << r.err;
  }
  EXPECT_EQ(read_file(dir / "out/readme.txt"), "harmless\n");

  zipw::Archive b;
  b.members.push_back(member("first.txt", "first\n"));
  b.members.push_back(member("", "second\n"));
  zip = write_archive(dir, b, "b.zip");
  auto r = run({"-o", zip, "-d", dir / "outb"});
  EXPECT_EQ(read_file(dir / "outb/first.txt"), "first\n") << r.out << r.err;
  EXPECT_NE(r.result, ok) << r.out << r.err;
}

// The bytes a member decodes to against the sizes its headers state.
TEST(HostileInput, DecodedSizeDiffersFromStatedSize) {
  const std::string data(1000, 'x');
  struct Case {
    const char* what;
    int method;
    std::uint32_t central, local;  // stated uncompressed sizes
    std::uint32_t reported;        // the stated size the message names
  } cases[] = {
      {"deflated, stated too big", 8, 5000, 5000, 5000},
      {"stored, stated bigger than stored", 0, 1200, 1200, 1200},
      {"local and central sizes differ", 8, 1000, 999, 999},
      {"a 4 GiB claim", 8, 0xFFFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFF0u},
  };
  // More data than stated is an error, and the output stops at the stated
  // size (stated_values_test.cpp has more of these).
  {
    ScratchDir dir;
    zipw::Archive a;
    zipw::Member m = member("a.txt", data, 8);
    m.uncompressed_size = m.local_uncompressed_size = 10;
    a.members.push_back(m);
    std::string zip = write_archive(dir, a);
    auto r = run({"-t", zip});
    EXPECT_EQ(r.result, format_error) << r.err;
    EXPECT_TRUE(contains(r.err, "data runs past the stated size of 10 bytes")) << r.err;
    r = run({"-qq", zip, "-d", dir / "out"});
    EXPECT_EQ(r.result, format_error) << r.err;
    EXPECT_EQ(read_file(dir / "out/a.txt"), data.substr(0, 10));
  }
  for (const Case& c : cases) {
    if (c.method == 8 && !zipw::have_deflate()) continue;
    ScratchDir dir;
    zipw::Archive a;
    zipw::Member m = member("a.txt", data, c.method);
    m.uncompressed_size = c.central;
    m.local_uncompressed_size = c.local;
    a.members.push_back(m);
    std::string zip = write_archive(dir, a);
    const std::string sizes = "size 1000 bytes, stated " + std::to_string(c.reported);

    auto r = run({"-t", zip});
    EXPECT_EQ(r.result, warning) << c.what << ": " << r.err;
    EXPECT_TRUE(contains(r.err, sizes)) << c.what << ": " << r.err;
    EXPECT_FALSE(contains(r.out, " OK")) << c.what << ": " << r.out;

    r = run({"-qq", zip, "-d", dir / "out"});
    EXPECT_EQ(r.result, warning) << c.what << ": " << r.err;
    EXPECT_TRUE(contains(r.err, "a.txt ") && contains(r.err, sizes)) << c.what << ": " << r.err;
    EXPECT_EQ(read_file(dir / "out/a.txt"), data) << c.what;
  }
}

// A local header whose compressed size is not the central directory's: a
// warning naming both, and the data is read by the central size (the range
// the overlap check cleared), so the member is whole and the next one intact.
TEST(HostileInput, LocalCompressedSizeDiffersFromCentral) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += static_cast<char>('a' + i * 7 % 26);
  const std::size_t packed = zipw::have_deflate() ? zipw::deflate_raw(data).size() : 0;
  struct Case {
    const char* what;
    int method;
    bool zip64;             // the sizes are in zip64 blocks; the local block's is patched
    std::uint64_t local;    // the local header's compressed size
    std::uint64_t central;  // the central directory's
  } cases[] = {
      {"stored, local states fewer bytes", 0, false, 600, 1000},
      {"stored, local runs into the next member", 0, false, 1100, 1000},
      {"deflated, local states fewer bytes", 8, false, packed - 5, packed},
      {"stored, zip64 blocks differ", 0, true, 1007, 1000},
  };
  for (const Case& c : cases) {
    if (c.method == 8 && !zipw::have_deflate()) continue;
    ScratchDir dir;
    zipw::Archive a;
    zipw::Member m = member("a.txt", data, c.method);
    if (c.zip64)
      m.zip64_all();
    else
      m.local_compressed_size = static_cast<std::uint32_t>(c.local);
    a.members.push_back(m);
    a.members.push_back(member("b.txt", "next member"));
    zipw::Layout layout;
    std::string bytes = zipw::build(a, layout);
    if (c.zip64)  // the local block: header, then uncompressed and compressed size
      zipw::put_le32(bytes, layout.local_offsets[0] + 30 + m.name.size() + 4 + 8,
                     static_cast<std::uint32_t>(c.local));
    const std::string zip = dir / "a.zip";
    ASSERT_TRUE(zipw::write_file(zip, bytes));
    const std::string warning = "a.txt:  local header states " + std::to_string(c.local) +
                                " compressed bytes, central directory " + std::to_string(c.central);

    auto r = run({"-t", zip});
    EXPECT_EQ(r.result, 1) << c.what << ": " << r.err;
    EXPECT_EQ(count_of(r.err, warning), 1u) << c.what << ": " << r.err;
    EXPECT_TRUE(contains(r.out, "b.txt                    OK")) << c.what << ": " << r.out;

    r = run({"-qq", zip, "-d", dir / "out"});
    EXPECT_EQ(r.result, 1) << c.what << ": " << r.err;
    EXPECT_EQ(count_of(r.err, warning), 1u) << c.what << ": " << r.err;
    EXPECT_EQ(read_file(dir / "out/a.txt"), data) << c.what;
    EXPECT_EQ(read_file(dir / "out/b.txt"), "next member") << c.what;
  }
}

// Well-formed members whose local sizes are not the real ones by design: a
// data descriptor (local sizes 0) and zip64 (sizes in the local block, or 0
// with a descriptor). None of them warns.
TEST(HostileInput, LocalSizesThatAreNotStatedAreNotCompared) {
  const std::string data = "sizes behind the data\n";
  const std::uint32_t crc = zipw::crc32_of(data);
  for (int variant = 0; variant < 3; ++variant) {
    ScratchDir dir;
    zipw::Archive a;
    zipw::Member m = member("a.txt", data);
    const bool descriptor = variant != 1;
    const bool zip64 = variant != 0;
    if (zip64) m.zip64_all();
    if (descriptor) {
      m.flags = 8;
      m.local_crc = 0;
      m.local_compressed_size = 0;
      m.local_uncompressed_size = 0;
      m.data_descriptor = zipw::data_descriptor(crc, data.size(), data.size(), zip64);
    }
    a.members.push_back(m);
    a.members.push_back(member("b.txt", "next member"));
    std::string zip = write_archive(dir, a);
    auto r = run({"-t", zip});
    EXPECT_EQ(r.result, 0) << variant << ": " << r.err;
    EXPECT_FALSE(contains(r.err, "local header states")) << variant << ": " << r.err;
    r = run({"-qq", zip, "-d", dir / "out"});
    EXPECT_EQ(r.result, 0) << variant << ": " << r.err;
    EXPECT_EQ(read_file(dir / "out/a.txt"), data) << variant;
  }
}

// Sixteen entries whose data is one member's: refused before any is decoded,
// and so is a member whose stated data runs into the next one's.
TEST(HostileInput, OverlappingEntriesAreRefused) {
  ScratchDir dir;
  zipw::Archive a;
  for (int i = 0; i < 16; ++i) {
    zipw::Member m = member("bomb", std::string(100000, '\0'), zipw::have_deflate() ? 8 : 0);
    if (i > 0) {
      m.local_offset = 0;
      m.write_local_header = false;
      m.raw = "";  // nothing of its own in the file
    }
    a.members.push_back(m);
  }
  zipw::Layout layout;
  std::string bytes = zipw::build(a, layout);
  // Every central entry states the first member's sizes and CRC.
  for (std::size_t i = 1; i < layout.central_offsets.size(); ++i)
    bytes.replace(layout.central_offsets[i] + 16, 12, bytes, layout.central_offsets[0] + 16, 12);
  std::string zip = dir / "bomb.zip";
  ASSERT_TRUE(zipw::write_file(zip, bytes));

  auto r = run({"-t", zip});
  EXPECT_GE(r.result, format_error) << r.err;
  EXPECT_FALSE(contains(r.out, "testing:")) << "nothing decoded: " << r.out;
  EXPECT_EQ(count_of(r.err, "overlaps"), 16u) << r.err;

  r = run({"-qq", zip, "-d", dir / "out"});
  EXPECT_GE(r.result, format_error) << r.err;
  EXPECT_TRUE(tree(dir / "out").empty());

  // A stated compressed size that runs into the next member.
  zipw::Archive b;
  b.members.push_back(member("first.txt", "first data"));
  b.members.push_back(member("second.txt", "second data"));
  b.members.push_back(member("third.txt", "third data"));
  bytes = zipw::build(b, layout);
  zipw::put_le32(bytes, layout.local_offsets[0] + 18, 60);
  zipw::put_le32(bytes, layout.central_offsets[0] + 20, 60);
  zip = dir / "runs_on.zip";
  ASSERT_TRUE(zipw::write_file(zip, bytes));
  r = run({"-qq", zip, "-d", dir / "out2"});
  EXPECT_GE(r.result, format_error) << r.err;
  EXPECT_EQ(tree(dir / "out2"), std::vector<std::string>{"third.txt"}) << r.err;
}

// Names that carry terminal control sequences are printed with the listing's
// ^X filter, in progress lines and in every message.
TEST(HostileInput, ControlBytesInNamesAreNotPrinted) {
  ScratchDir dir;
  const std::string evil = "\x1b]0;owned\x07x\x1b[2J.txt";
  zipw::Archive a;
  a.members.push_back(member(evil, "data"));
  a.members.push_back(member("../" + evil, "data"));  // the unsafe-name warning
  zipw::Member bad_crc = member("crc" + evil, "data");
  bad_crc.crc = 1;
  bad_crc.local_crc = 1;
  a.members.push_back(bad_crc);
  zipw::Member odd = member("odd" + evil, "data");
  odd.method = 9;
  odd.raw = "data";
  a.members.push_back(odd);  // the skipping message
  std::string zip = write_archive(dir, a);

  auto clean = [](const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\n'; });
  };
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-t", zip},
                                               {"-tq", zip},
                                               {zip, "-d", dir / "out"},
                                               {"-q", zip, "-d", dir / "o2"}}) {
    auto r = run(args);
    EXPECT_TRUE(clean(r.out)) << args[0] << ": " << r.out;
    EXPECT_TRUE(clean(r.err)) << args[0] << ": " << r.err;
    EXPECT_TRUE(contains(r.out + r.err, "^[]0;owned^Gx^[[2J.txt")) << args[0] << ": " << r.out << r.err;
  }
}

// A directory entry and a file of the same name, either order, and a
// directory already on disk where a file goes.
TEST(HostileInput, DirectoryAndFileOfTheSameName) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(member("d/", ""));
  a.members.push_back(member("d", "file data"));
  a.members.push_back(member("after.txt", "after"));
  std::string zip = write_archive(dir, a);
  auto r = run({"-qq", zip, "-d", dir / "out"});
  EXPECT_EQ(r.result, format_error) << r.err;
  EXPECT_TRUE(contains(r.err, dir / "out/d")) << r.err;
  EXPECT_TRUE(fs::is_directory(dir / "out/d"));
  EXPECT_EQ(read_file(dir / "out/after.txt"), "after");

  zipw::Archive b;
  b.members.push_back(member("f", "file data"));
  b.members.push_back(member("f/", ""));
  b.members.push_back(member("f/x", "below"));
  zip = write_archive(dir, b, "b.zip");
  r = run({"-qq", zip, "-d", dir / "out2"});
  EXPECT_EQ(r.result, format_error) << r.err;
  EXPECT_EQ(read_file(dir / "out2/f"), "file data");
}

// A NUL inside a stored name ends the name early: never without a warning.
TEST(HostileInput, NulInsideAStoredName) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(member(std::string("safe.txt\0.exe", 13), "data"));
  std::string zip = write_archive(dir, a);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-tqq", zip}, {"-qq", zip, "-d", dir / "out"}}) {
    auto r = run(args);
    EXPECT_EQ(r.result, warning) << args[0] << ": " << r.err;
    EXPECT_TRUE(contains(r.err, "safe.txt") && contains(r.err, "NUL")) << args[0] << ": " << r.err;
  }
}

// A member that would replace the archive being read, by its own name or
// through another name for the same file.
TEST(HostileInput, MemberThatIsTheArchiveItself) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(member("a.zip", "not an archive any more"));
  a.members.push_back(member("alias.zip", "not an archive any more"));
  a.members.push_back(member("z.txt", "z"));
  std::string zip = write_archive(dir, a);
  const std::string original = read_file(zip);
  std::error_code ec;
  fs::create_hard_link(zip, dir / "alias.zip", ec);
  const bool linked = !ec;

  auto r = run({"-qq", "-o", zip, "-d", dir.str()});
  EXPECT_EQ(r.result, format_error) << r.err;
  EXPECT_EQ(read_file(zip), original) << "the archive is intact";
  EXPECT_TRUE(contains(r.err, zip)) << r.err;
  EXPECT_EQ(read_file(dir / "z.txt"), "z");
  if (linked) {
    EXPECT_TRUE(contains(r.err, dir / "alias.zip")) << r.err;
  }
}

// An extraction directory that leaves no room for a name is refused before
// anything is written; one that leaves some room refuses only the members
// that do not fit, each once, and never cuts a name.
TEST(HostileInput, ExtractionDirectoryTooLong) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(member("abcdefghij1", "one"));
  a.members.push_back(member("abcdefghij2", "two"));
  a.members.push_back(member("b", "fits"));
  std::string zip = write_archive(dir, a);

  // A root path of the given length below dir: components of at most 100 characters.
  auto root_of = [](const std::string& base, std::size_t length) {
    std::string root = base;
    while (root.size() < length) {
      std::size_t part = std::min<std::size_t>(100, length - root.size() - 1);
      if (part == 0) part = 1;
      root += "/" + std::string(part, 'r');
    }
    root.resize(length);
    // A cut right behind a separator would leave an empty last component
    // (the root's own name): lengthen the component before it instead.
    if (root.back() == '/') root.back() = 'r';
    return root;
  };
  for (std::size_t length : {264u, 280u, 308u, 400u}) {
    const std::string root = root_of(dir.str(), length);
    fs::create_directories(fs::path(root).parent_path());
    const std::vector<std::string> before = tree(dir.str());
    auto r = run({"-qq", "-o", zip, "-d", root});
    EXPECT_EQ(r.result, bad_options) << length << ": " << r.err;
    EXPECT_TRUE(contains(r.err, "too long")) << length << ": " << r.err;
    EXPECT_EQ(tree(dir.str()), before) << length << ": nothing written";
  }

  ScratchDir fresh;  // apart from the directories made above
  std::string root = root_of(fresh.str(), 254);
  fs::create_directories(fs::path(root).parent_path());
  auto r = run({"-qq", zip, "-d", root});
  EXPECT_GE(r.result, warning) << r.err;
  EXPECT_EQ(tree(root), std::vector<std::string>{"b"}) << r.err;
  EXPECT_EQ(read_file(root + "/b"), "fits");
  EXPECT_EQ(count_of(r.err, "abcdefghij1"), 1u) << r.err;
  EXPECT_EQ(count_of(r.err, "abcdefghij2"), 1u) << r.err;
  const std::string leaf = fs::path(root).filename().generic_string();
  const std::vector<std::string> beside = {leaf, leaf + "/b"};
  EXPECT_EQ(tree(fs::path(root).parent_path().generic_string()), beside) << "nothing beside the root";
}

// "a:b.txt" is a_b.txt on every build; a colon or control byte quoted with
// Ctrl-V never reaches Windows, where it would name a stream or fail.
TEST(HostileInput, ColonsAndQuotedCharacters) {
  ScratchDir dir;
  zipw::Archive a;
  a.members.push_back(member("a:b.txt", "colon"));
  a.members.push_back(member("c\x16:d.txt", "quoted colon"));
  a.members.push_back(
      member("e\x16\x01"
             "f.txt",
             "quoted control"));
  std::string zip = write_archive(dir, a);
  auto r = run({"-qq", zip, "-d", dir / "out"});
  EXPECT_EQ(read_file(dir / "out/a_b.txt"), "colon");
#ifdef _WIN32
  EXPECT_EQ(r.result, warning) << r.err;
  const std::vector<std::string> mapped = {"a_b.txt", "c_d.txt", "e_f.txt"};
  EXPECT_EQ(tree(dir / "out"), mapped) << r.err;
  EXPECT_TRUE(contains(r.err, "unsafe name mapped to")) << r.err;
#else
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(read_file(dir / "out/c:d.txt"), "quoted colon");
  EXPECT_EQ(read_file(dir / "out/e\x01"
                            "f.txt"),
            "quoted control");
#endif
}

// Links below the extraction directory are never followed: not a linked
// directory on the way, not a link where the file goes, dangling or not. The
// extraction directory itself may be a link. Under Wine only the directory
// link can be seen by a Windows program (see platform/sys_test_link.h): the
// others stay out of the archive there, and the test says so.
TEST(HostileInput, LinksInTheWayAreNotFollowed) {
  ScratchDir dir;
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "out");
  testutil::write_file(dir / "elsewhere/target.txt", "precious");
  const struct {
    const char* name;  // below out/
    std::string target;
    bool directory;
    const char* member;
    const char* data;
  } links[] = {
      {"dirlink", dir / "elsewhere", true, "dirlink/new.txt", "through the link"},
      {"filelink", dir / "elsewhere/target.txt", false, "filelink", "over the target"},
      {"dangling", dir / "elsewhere/created.txt", false, "dangling", "creates the target"},
      // A name in UTF-8: Windows looks it up through its wide name.
      {"dirlink-\xC3\xBC", dir / "elsewhere", true, "dirlink-\xC3\xBC/new.txt", "through the link"},
  };
  // Links go before the folder does: Wine deletes a link's target instead of
  // the link (see sys_test_link.h).
  struct LinksMade {
    std::vector<std::pair<std::string, bool>> paths;  // link, is a directory link
    ~LinksMade() {
      for (const auto& [path, directory] : paths) (void)sys::remove_test_link(path, directory);
    }
  } made;
  zipw::Archive a;
  std::vector<std::pair<std::string, bool>> linked;  // the links the archive meets, is a directory link
  std::string unseen;
  for (const auto& l : links) {
    std::string why;
    const std::string path = dir / (std::string("out/") + l.name);
    switch (sys::make_test_link(l.target, path, l.directory, why)) {
      case sys::TestLink::made:
        made.paths.emplace_back(path, l.directory);
        a.members.push_back(member(l.member, l.data));
        a.members.back().flags |= 0x0800;  // names in UTF-8
        linked.emplace_back(l.name, l.directory);
        break;
      case sys::TestLink::invisible:
        unseen += std::string("\n  ") + l.name + ": " + why;
        break;
      case sys::TestLink::failed:
        GTEST_SKIP() << "no symbolic links here: " << why;
    }
  }
  ASSERT_FALSE(linked.empty()) << "no link this system can see:" << unseen;
  a.members.push_back(member("plain.txt", "plain"));
  std::string zip = write_archive(dir, a);

  std::vector<std::string> roots = {"out"};
  std::string why;
  if (sys::make_test_link(dir / "out", dir / "outlink", true, why) == sys::TestLink::made) {
    made.paths.emplace_back(dir / "outlink", true);
    roots.push_back("outlink");
  } else {
    unseen += "\n  outlink (the extraction directory as a link): " + why;
  }

  for (const std::string& root : roots) {
    auto r = run({"-qq", "-o", zip, "-d", dir / root});
    EXPECT_EQ(r.result, format_error) << root << ": " << r.err;
    EXPECT_EQ(tree(dir / "elsewhere"), std::vector<std::string>{"target.txt"}) << root;
    EXPECT_EQ(read_file(dir / "elsewhere/target.txt"), "precious") << root;
    EXPECT_EQ(read_file(dir / "out/plain.txt"), "plain") << root;
    for (const auto& [name, directory] : linked) {
      EXPECT_TRUE(contains(r.err, root + "/" + name)) << root << ": " << r.err;
      if (!directory) {
        EXPECT_TRUE(fs::is_symlink(dir / ("out/" + name))) << root << "/" << name;
      }
    }
  }
  if (!unseen.empty())
    std::printf("note: links left out, as this system does not show them:%s\n", unseen.c_str());
}

#ifndef _WIN32
// A FIFO where a file goes is not opened for writing. The test holds a
// reader open, so that an engine that did open it would not hang here.
TEST(HostileInput, FifoInTheWayIsNotOpened) {
  ScratchDir dir;
  fs::create_directories(dir / "out");
  const std::string fifo = dir / "out/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  zipw::Archive a;
  a.members.push_back(member("pipe", "into the pipe"));
  a.members.push_back(member("after.txt", "after"));
  std::string zip = write_archive(dir, a);
  auto r = run({"-qq", "-o", zip, "-d", dir / "out"});
  char byte = 0;
  const long got = ::read(reader, &byte, 1);
  ::close(reader);
  EXPECT_LE(got, 0) << "nothing was written into the FIFO";
  EXPECT_EQ(r.result, format_error) << r.err;
  EXPECT_TRUE(contains(r.err, fifo)) << r.err;
  EXPECT_EQ(read_file(dir / "out/after.txt"), "after");
}
#endif

}  // namespace
