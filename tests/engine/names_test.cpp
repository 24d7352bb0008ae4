// Output names and directories: mapname's character rules, checkdir's
// directories and limits, the 8.3 short form, and names that try to leave the
// extraction directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/names_checkdir.h"
#include "engine/names_map.h"
#include "platform/sys_fsops.h"
#include "support/scratch_dir.h"

namespace {

using testutil::ScratchDir;
namespace fs = std::filesystem;

// The buffer starts with the 7-byte "prefix/", and end points at its terminator; shorten_component
// appends the short form there and advances end. The result is checked for termination and
// returned without the prefix.
std::string shorten(const char* component) {
  char buffer[300] = "prefix/";
  char* end = buffer + std::strlen(buffer);
  shorten_component(component, &end);
  EXPECT_EQ(*end, '\0') << component;
  return std::string(buffer + 7, end);
}

// The cases show a base of up to 8 and an extension of up to 3 taken after the last dot, with
// earlier dots, a leading dot and brackets turned into underscores. With no dot and more than 8
// characters, the last underscore splits base and extension ("abcdefghij_k" gives "abcdefgh.k").
// "." becomes empty while ".." is kept.
TEST(ShortenComponent, EightDotThree) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"longfilename", "longfile"},
      {"my.file.name", "my_file.nam"},
      {".profile", "_.pro"},
      {"a.b.c", "a_b.c"},
      {"read_me_now", "read_me.now"},
      {"[x].txt", "_x_.txt"},
      {"..", ".."},
      {".", ""},
      {"short.c", "short.c"},
      {"verylongname.extension", "verylong.ext"},
      {".a.b", "_a.b"},
      {"a_b", "a_b"},
      {"abcdefghij_k", "abcdefgh.k"},
      {"my.long.dir", "my_long.dir"},
  };
  for (const Case& c : cases) EXPECT_EQ(shorten(c.in), c.out) << "shorten_component(\"" << c.in << "\")";
}

// A state with the extraction root set to a scratch directory.
struct Mapper {
  std::unique_ptr<EngineState> s = std::make_unique<EngineState>();
  std::string root;

  explicit Mapper(const std::string& dir) : root(dir) {
    // Points current_member at the first batch entry, so the state has a member record before any
    // mapping.
    s->member.current_member = &s->member.member_batch[0];
    // Creation is on, so a missing root is made by checkdir_set_root; Checkdir.SetRoot shows that
    // without it a missing root returns leave.
    s->opt.create_directories = 1;
    // A copy is passed because checkdir_set_root takes a mutable char*.
    std::string arg = dir;
    EXPECT_EQ(checkdir_set_root(*s, arg.data()), MapResult::ok);
  }
  // checkdir_end resets extract_root_length to 0, as Checkdir.SetRoot checks.
  ~Mapper() { checkdir_end(*s); }

  MapResult map(const std::string& name) {
    // snprintf truncates at member_name_size and always terminates; mapname then rewrites
    // member_name in place into the output path, which path() reads back.
    std::snprintf(s->member.member_name.data(), member_name_size, "%s", name.c_str());
    return mapname(*s);
  }
  std::string path() const { return s->member.member_name.data(); }
};

struct MapCase {
  const char* what;
  std::string name;
  int junk = 0, spaces = 0, versions = 0, quiet = 0;
  MapResult result = MapResult::ok;
  // Compared after joining with the root, because member_name ends up holding the full path.
  std::string path = "";  // relative to the root; "" means member_name is not checked
  // The value names.name_made_safe must have afterwards; run_cases also expects the "unsafe name"
  // warning exactly when this is nonzero and the result is not an error.
  int made_safe = 0;
};

void run_cases(const std::vector<MapCase>& cases) {
  for (const MapCase& c : cases) {
    // Each case gets its own directory and mapper, so directories made by one case cannot change
    // the next case's result.
    ScratchDir dir;
    Mapper m(dir.str());
    m.s->opt.junk_paths = c.junk;
    m.s->opt.spaces_to_underscores = c.spaces;
    m.s->opt.keep_versions = c.versions;
    m.s->opt.quiet = c.quiet;
    // Both streams are captured so the warning text can be checked and so "creating:" lines stay
    // out of the test log.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const MapResult r = m.map(c.name);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, c.result) << c.what << ": stdout " << out << " stderr " << err;
    if (!c.path.empty()) {
      EXPECT_EQ(m.path(), dir / c.path) << c.what;
    }
    EXPECT_EQ(m.s->names.name_made_safe, c.made_safe) << c.what;
    // A name that maps to nothing gets the conversion error instead of the warning.
    EXPECT_EQ(err.find("unsafe name") != std::string::npos, c.made_safe != 0 && r != MapResult::error)
        << c.what << ": " << err;
  }
}

#ifdef _WIN32
// Lets a single case table give platform-specific expectations, as with the colon case.
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

TEST(Mapname, CharacterRules) {
  // Ctrl-V (0x16) makes the next character literal, so in "a\x16;b;1" only the second semicolon
  // starts a version and the result is "a;b". A version is cut only when digits follow (";V2"
  // stays, a bare ";" goes), and ";1" leaves nothing, which is an error. Bytes 0x80 to 0xFE are
  // kept and 0xFF is dropped; a new directory member reports created_directory unless -j or quiet
  // is set.
  std::vector<MapCase> cases = {
      {.what = "plain path", .name = "a/b/c.txt", .result = MapResult::ok, .path = "a/b/c.txt"},
      // Windows would open a data stream: the mapping is worth a warning there.
      {.what = "colon", .name = "x/ab:c", .result = MapResult::ok, .path = "x/ab_c", .made_safe = windows ? 1 : 0},
      {.what = "control characters dropped",
       .name = "a\x01"
               "b\x7f"
               "c",
       .result = MapResult::ok,
       .path = "abc"},
      {.what = "Ctrl-V takes the next character", .name = "a\x16;b;1", .result = MapResult::ok, .path = "a;b"},
      {.what = "Ctrl-V at the end", .name = "ab\x16", .result = MapResult::ok, .path = "ab"},
      {.what = "version cut", .name = "README.TXT;3", .result = MapResult::ok, .path = "README.TXT"},
      {.what = "version kept with -V",
       .name = "README.TXT;3",
       .versions = 1,
       .result = MapResult::ok,
       .path = "README.TXT;3"},
      {.what = "not a version", .name = "NOTES;V2", .result = MapResult::ok, .path = "NOTES;V2"},
      {.what = "empty version", .name = "X;", .result = MapResult::ok, .path = "X"},
      {.what = "only a version", .name = ";1", .result = MapResult::error},
      {.what = "empty name", .name = "", .result = MapResult::error},
      {.what = "blank with -s", .name = "a b", .spaces = 1, .result = MapResult::ok, .path = "a_b"},
      {.what = "high characters kept", .name = "\x80\xfe", .result = MapResult::ok, .path = "\x80\xfe"},
      {.what = "0xFF dropped", .name = "a\xff", .result = MapResult::ok, .path = "a"},
      {.what = "-j drops the directories",
       .name = "LOG/SUB/KEEPDIR.TMP",
       .junk = 1,
       .result = MapResult::ok,
       .path = "KEEPDIR.TMP"},
      {.what = "-j directory member", .name = "A/B/", .junk = 1, .result = MapResult::leave, .path = ""},
      {.what = "directory member", .name = "A/B/", .result = MapResult::created_directory, .path = "A/B/"},
      {.what = "directory member, quiet", .name = "A/B/", .quiet = 1, .result = MapResult::leave, .path = "A/B/"},
  };
  run_cases(cases);
}

TEST(Mapname, ConversionFailureNamesTheMember) {
  ScratchDir dir;
  Mapper m(dir.str());
  testing::internal::CaptureStderr();
  // On a conversion error member_name is left as given, and the message carries two spaces after
  // the colon.
  EXPECT_EQ(m.map(";1"), MapResult::error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "mapname:  conversion of ;1 failed\n");
  EXPECT_EQ(m.path(), ";1");
}

TEST(Mapname, DirectoriesAreCreatedUnlessJunked) {
  ScratchDir dir;
  {
    Mapper m(dir.str());
    m.s->opt.junk_paths = 1;
    // With -j the path is reduced to its last component before any directory is made, so LOG never
    // appears.
    EXPECT_EQ(m.map("LOG/SUB/KEEPDIR.TMP"), MapResult::ok);
    EXPECT_FALSE(fs::exists(dir.path() / "LOG"));
  }
  {
    Mapper m(dir.str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(m.map("A/B/"), MapResult::created_directory);
    // The "creating:" line carries the full path with its trailing slash.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "   creating: " + dir.str() + "/A/B/\n");
    EXPECT_TRUE(fs::is_directory(dir.path() / "A" / "B"));
    // The same directory member a second time finds the directory already there and returns leave.
    EXPECT_EQ(m.map("A/B/"), MapResult::leave) << "nothing new to create";
  }
}

// Members of one run mostly share their directories: what one member's path
// made or found, the next reuses without asking the disk again. The answers
// and paths must be those of a mapper that knows nothing yet, member by
// member, whether the chain is followed, left, re-entered or gone deeper.
TEST(Mapname, DirectoriesKnownFromEarlierMembersMapAsNew) {
  // The order exercises the cases the comment above names: following a/b/c, stepping back to a/b,
  // going deeper to a/b/c/d, a sibling a/q, another top level b, a case variant A/B, the directory
  // members a/b/ and a/b/new/ (twice), a/bc sharing a prefix with a/b, and a plain x at the root.
  const char* const names[] = {"a/b/c/x1", "a/b/c/x2", "a/b/y", "a/b/c/d/z", "a/q", "b/x", "a/b/c/x3",
                               "A/B/w",    "a/b/",     "a/b/new/", "a/b/new/", "a/bc/x", "a/b/c/x4", "x"};
  ScratchDir one_run;
  Mapper run(one_run.str());
  for (const char* name : names) {
    ScratchDir fresh;
    // The fresh mapper gets the directories the run has made so far.
    for (const auto& entry : fs::recursive_directory_iterator(one_run.path()))
      if (entry.is_directory()) fs::create_directories(fresh.path() / fs::relative(entry.path(), one_run.path()));
    Mapper alone(fresh.str());
    testing::internal::CaptureStdout();
    const MapResult expected = alone.map(name);
    const MapResult got = run.map(name);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, expected) << name << ": " << printed;
    // Paths are compared relative to each mapper's own root, since the two scratch directories
    // differ.
    EXPECT_EQ(fs::relative(run.path(), one_run.path()), fs::relative(alone.path(), fresh.path())) << name;
    EXPECT_EQ(run.s->names.made_directory, alone.s->names.made_directory) << name;
  }
  // These must exist on disk at the end, showing that reusing earlier answers never skipped a
  // creation.
  for (const char* dir : {"a/b/c/d", "a/bc", "A/B", "a/b/new", "b"})
    EXPECT_TRUE(fs::is_directory(one_run.path() / dir)) << dir;
}

// A blank stays a blank unless -s or a FAT volume says otherwise.
TEST(Mapname, BlankKeptOffFat) {
  ScratchDir dir;
  Mapper m(dir.str());
  // Skipped on FAT, where the blank may be replaced even without -s.
  if (sys::volume_is_fat("a b")) GTEST_SKIP() << "current directory is on a FAT volume";
  EXPECT_EQ(m.map("a b"), MapResult::ok);
  EXPECT_EQ(m.path(), dir / "a b");
}

// Names that would write outside the extraction directory.
TEST(Mapname, HostileNamesStayInside) {
  // ".." components and leading slashes are removed and counted as made safe, while "." components
  // are dropped without a warning. Ctrl-V before "/" makes the slash a literal, mapped to "_", so
  // "..\x16/..\x16/x" becomes the single name ".._.._x". A name left with nothing, such as ".." or
  // "x/.." under -j, is an error.
  std::vector<MapCase> cases = {
      {.what = "parent", .name = "../evil", .result = MapResult::ok, .path = "evil", .made_safe = 1},
      {.what = "parents deep", .name = "a/../../../b", .result = MapResult::ok, .path = "a/b", .made_safe = 1},
      {.what = "absolute", .name = "/etc/passwd", .result = MapResult::ok, .path = "etc/passwd", .made_safe = 1},
      {.what = "double slash", .name = "//host/x", .result = MapResult::ok, .path = "host/x", .made_safe = 1},
      {.what = "dot components are dropped quietly", .name = "./a/./b", .result = MapResult::ok, .path = "a/b"},
      {.what = "dot directory member", .name = "./", .result = MapResult::leave},
      {.what = "only parent", .name = "..", .result = MapResult::error, .made_safe = 1},
      {.what = "parent directory member", .name = "../", .result = MapResult::leave, .made_safe = 1},
      {.what = "escaped slash", .name = "..\x16/..\x16/x", .result = MapResult::ok, .path = ".._.._x", .made_safe = 1},
      {.what = "parent with -j", .name = "x/..", .junk = 1, .result = MapResult::error, .made_safe = 1},
      {.what = "dots inside a name are fine", .name = "a..b/..c", .result = MapResult::ok, .path = "a..b/..c"},
#ifdef _WIN32
      {.what = "drive prefix", .name = "C:/x", .result = MapResult::ok, .path = "C_/x", .made_safe = 1},
      {.what = "drive without slash", .name = "C:x", .result = MapResult::ok, .path = "C_x", .made_safe = 1},
      {.what = "quoted colon", .name = "a\x16:b", .result = MapResult::ok, .path = "a_b", .made_safe = 1},
      {.what = "quoted control byte",
       .name = "a\x16\x01"
               "b",
       .result = MapResult::ok,
       .path = "a_b",
       .made_safe = 1},
      {.what = "refused characters", .name = "a<b>|c?", .result = MapResult::ok, .path = "a_b__c_", .made_safe = 1},
      {.what = "backslash parents", .name = "..\\..\\x", .result = MapResult::ok, .path = "x", .made_safe = 1},
      {.what = "backslash root", .name = "\\x", .result = MapResult::ok, .path = "x", .made_safe = 1},
      {.what = "device", .name = "CON", .result = MapResult::ok, .path = "_CON", .made_safe = 1},
      {.what = "device with extension",
       .name = "d/nul.txt",
       .result = MapResult::ok,
       .path = "d/_nul.txt",
       .made_safe = 1},
      {.what = "numbered device", .name = "com1", .result = MapResult::ok, .path = "_com1", .made_safe = 1},
      {.what = "not a device", .name = "COM10", .result = MapResult::ok, .path = "COM10"},
      {.what = "trailing dot", .name = "a./b.", .result = MapResult::ok, .path = "a_/b_", .made_safe = 1},
#else
      {.what = "backslash is a character", .name = "..\\x", .result = MapResult::ok, .path = "..\\x"},
      {.what = "device names are ordinary", .name = "CON", .result = MapResult::ok, .path = "CON"},
#endif
  };
  run_cases(cases);
}

TEST(Mapname, HostileNameWarningNamesMemberAndPath) {
  ScratchDir dir;
  Mapper m(dir.str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.map("../../evil.txt"), MapResult::ok);
  // The warning gives both the member name as stored and the full path it was mapped to.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning:  ../../evil.txt:  unsafe name mapped to " + (dir / "evil.txt") + "\n");
}

TEST(Checkdir, SetRoot) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string arg;
    int create;
    MapResult result;
    std::string root;  // extract_root afterwards
  } cases[] = {
      {"existing", dir.str(), 1, MapResult::ok, dir.str() + "/"},
      {"trailing slash", dir.str() + "/", 1, MapResult::ok, dir.str() + "/"},
      {"created one level", dir / "new", 1, MapResult::ok, dir / "new/"},
      {"missing, may not create", dir / "new2", 0, MapResult::leave, dir / "new2/"},
      {"bare drive", "C:", 0, MapResult::ok, "C:./"},
      {"drive root", "C:/", 0, MapResult::ok, "C:/"},
      {"empty", "", 1, MapResult::ok, ""},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<EngineState>();
    s->opt.create_directories = c.create;
    std::string arg = c.arg;
    EXPECT_EQ(checkdir_set_root(*s, arg.data()), c.result) << c.what;
    std::string root = s->names.extract_root.data();
    EXPECT_EQ(root, c.root) << c.what;
    EXPECT_EQ(s->names.extract_root_length, static_cast<int>(c.root.size())) << c.what;
    // After checkdir_end the length must be back to 0 before the next case reuses nothing from
    // this state.
    checkdir_end(*s);
    EXPECT_EQ(s->names.extract_root_length, 0);
  }
  // Only the case with creation on made its directory; "new2" was recorded but never created.
  EXPECT_TRUE(fs::is_directory(dir.path() / "new"));
  EXPECT_FALSE(fs::exists(dir.path() / "new2"));
}

TEST(Checkdir, RootWithMissingParentFails) {
  ScratchDir dir;
  auto s = std::make_unique<EngineState>();
  s->opt.create_directories = 1;
  std::string arg = dir / "no/such";
  testing::internal::CaptureStderr();
  // Only the last level is created, so a missing parent fails, prints the message, and leaves no
  // root set.
  EXPECT_EQ(checkdir_set_root(*s, arg.data()), MapResult::error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "checkdir:  can't create extraction directory: " + (dir / "no/such") + "\n");
  EXPECT_EQ(s->names.extract_root_length, 0);
}

TEST(Checkdir, FileInTheWay) {
  ScratchDir dir;
  testutil::write_file(dir / "f", "x");
  Mapper m(dir.str());
  testing::internal::CaptureStderr();
  // A plain file where a directory is needed is an error, reported on two lines that name both the
  // file and the member.
  EXPECT_EQ(m.map("f/x"), MapResult::error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "checkdir error:  " + (dir / "f") +
                                                        " exists but is not directory\n"
                                                        "                 unable to process f/x.\n");
}

TEST(Checkdir, MissingDirectoryWithFreshen) {
  ScratchDir dir;
  Mapper m(dir.str());
  m.s->opt.freshen = 1;
  // With freshen on, a member under a missing directory is left, and the directory is not created.
  EXPECT_EQ(m.map("sub/x"), MapResult::leave);
  EXPECT_FALSE(fs::exists(dir.path() / "sub"));
}

TEST(Checkdir, DirectoryPathTooLong) {
  ScratchDir dir;
  Mapper m(dir.str());
  std::string name;
  while (dir.str().size() + 1 + name.size() <= 258) name += "abcdefghi/";
  name += "file";
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.map(name), MapResult::path_too_long);
  std::string err = testing::internal::GetCapturedStderr();
  // rfind starting at position 0 tests that the message begins with this text, which includes the
  // root and the first component.
  EXPECT_EQ(err.rfind("checkdir error:  path too long: " + dir.str() + "/abcdefghi/", 0), 0u) << err;
}

// A name that does not fit the 260 characters is refused whole, with one
// message: cutting it could make it another member's name.
TEST(Checkdir, FileNameTooLongIsRefusedNotCut) {
  ScratchDir dir;
  Mapper m(dir.str());
  // root counts the separator; fits makes the full path exactly 260 characters, and name makes it
  // 270. Keeping root under 100 keeps both lengths well above zero.
  const std::size_t root = dir.str().size() + 1;
  ASSERT_LT(root, 100u);
  const std::string fits(260 - root, 'n');
  const std::string name(270 - root, 'n');  // ten characters too many
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.map(name), MapResult::path_too_long);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "checkdir error:  path too long: " + (dir / name) + "\n");
  // The refused name is tried first, so this also shows that a refusal leaves the mapper usable.
  EXPECT_EQ(m.map(fits), MapResult::ok);
  EXPECT_EQ(m.path(), dir / fits);
}

// A component the file system refuses (here: too long for one name) is
// created in its 8.3 form; later components are still tested by their stored names.
TEST(Checkdir, RefusedComponentGetsShortForm) {
#ifdef _WIN32
  // Wine reports a too-long component as "file not found" (2), not as error
  // 206, and no other refusal has an 8.3 form that the file system accepts.
  GTEST_SKIP() << "needs a file system that refuses long names with error 206";
#endif
  ScratchDir dir;
  const fs::path old_cwd = fs::current_path();
  // No root is set here, so mapping works relative to the current directory; the old directory is
  // restored before any check.
  fs::current_path(dir.path());
  auto s = std::make_unique<EngineState>();
  s->member.current_member = &s->member.member_batch[0];
  // The first component is 256 characters (252 "b" plus ".dir"), one over the 255 a name may have;
  // its short form keeps 8 "b"s and "dir", while "x" is kept as stored.
  std::string name = std::string(252, 'b') + ".dir/x";
  std::snprintf(s->member.member_name.data(), member_name_size, "%s", name.c_str());
  const MapResult r = mapname(*s);
  std::string path = s->member.member_name.data();
  fs::current_path(old_cwd);
  EXPECT_EQ(r, MapResult::ok);
  EXPECT_EQ(path, "bbbbbbbb.dir/x");
  EXPECT_TRUE(fs::is_directory(dir.path() / "bbbbbbbb.dir"));
}

}  // namespace
