// A program that places the members itself (EngineHooks::places_members):
// one engine_main run extracts every member, each into the directory the
// program chose for it, and the program hears of each member in archive
// order and may stop the run between two members.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/engine_state.h"
#include "support/archive_runs.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using archiveruns::ntfs_member;
using archiveruns::tree;
using archiveruns::write_archive;

// Places each member by a table of names; records every call in order.
struct Placer : EngineHooks {
  std::map<std::string, std::string> directories;  // name -> directory; a missing name is refused
  std::string stop_after;                           // member_finished answers false after this one
  std::vector<std::string> calls;                   // "place NAME", "done NAME RESULT SIZE"

  int ask_yes_no(HookText, HookText, const char*, int) override { return 0; }
  bool places_members() const override { return true; }
  const char* place_member(const char* name, std::uint64_t) override {
    calls.push_back(std::string("place ") + name);
    const auto it = directories.find(name);
    return it == directories.end() ? nullptr : it->second.c_str();
  }
  bool member_finished(const char* name, std::uint64_t size, EngineResult result) override {
    calls.push_back(std::string("done ") + name + " " + std::to_string(static_cast<int>(result)) + " " +
                    std::to_string(size));
    return name != stop_after;
  }
};

// engine_main with `hooks` as the program's call-backs, for one run.
enginetest::RunOutput run_placed(Placer& hooks, const std::string& zip) {
  engine.hooks = &hooks;
  enginetest::RunOutput r = enginetest::run_main({"unpak", "-qq", "-j", zip});
  engine.hooks = nullptr;
  return r;
}

struct Distribution {
  testutil::ScratchDir dir;
  std::string zip;
  Placer hooks;
  explicit Distribution(const std::vector<zipw::Member>& members) {
    zipw::Archive a;
    a.members = members;
    zip = write_archive(dir, a);
  }
};

TEST(MemberPlacement, EachMemberGoesWhereTheProgramSays) {
  Distribution d({ntfs_member("VOK.EXE", "program"), ntfs_member("OPTIONS/STANDARD.VPA", "options", 8),
                  ntfs_member("SCRIPT/SUB/LOGIN.VRX", "script"), ntfs_member("README.TXT", "readme")});
  d.hooks.directories = {{"VOK.EXE", d.dir / "dest"},
                         {"OPTIONS/STANDARD.VPA", d.dir / "data/options"},
                         // Either separator; the engine makes the last component.
                         {"SCRIPT/SUB/LOGIN.VRX", d.dir / "data\\scripts\\SUB"},
                         {"README.TXT", d.dir / "dest/"}};
  fs::create_directories(d.dir / "data/scripts");
  const auto r = run_placed(d.hooks, d.zip);
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(tree(d.dir / "dest"), (std::vector<std::string>{"README.TXT", "VOK.EXE"}));
  EXPECT_EQ(testutil::read_file(d.dir / "data/options/STANDARD.VPA"), "options");
  EXPECT_EQ(testutil::read_file(d.dir / "data/scripts/SUB/LOGIN.VRX"), "script");
  EXPECT_EQ(d.hooks.calls, (std::vector<std::string>{
                               "place VOK.EXE", "done VOK.EXE 0 7", "place OPTIONS/STANDARD.VPA",
                               "done OPTIONS/STANDARD.VPA 0 7", "place SCRIPT/SUB/LOGIN.VRX",
                               "done SCRIPT/SUB/LOGIN.VRX 0 6", "place README.TXT", "done README.TXT 0 6"}));
}

TEST(MemberPlacement, ARefusedMemberIsNotWrittenAndTheProgramDecidesWhetherToGoOn) {
  for (const bool go_on : {false, true}) {
    Distribution d({ntfs_member("A.TXT", "a"), ntfs_member("B.TXT", "b"), ntfs_member("C.TXT", "c")});
    d.hooks.directories = {{"A.TXT", d.dir / "out"}, {"C.TXT", d.dir / "out"}};  // B refused
    if (!go_on) d.hooks.stop_after = "B.TXT";
    const auto r = run_placed(d.hooks, d.zip);
    EXPECT_EQ(r.result, format_error) << go_on;
    EXPECT_NE(r.err.find("B.TXT:  refused by the installing program; not extracted"), std::string::npos) << r.err;
    EXPECT_EQ(tree(d.dir / "out"), go_on ? (std::vector<std::string>{"A.TXT", "C.TXT"})
                                         : (std::vector<std::string>{"A.TXT"}));
    std::vector<std::string> expected = {"place A.TXT", "done A.TXT 0 1", "place B.TXT", "done B.TXT 2 1"};
    if (go_on) expected.insert(expected.end(), {"place C.TXT", "done C.TXT 2 1"});
    EXPECT_EQ(d.hooks.calls, expected) << go_on;
  }
}

TEST(MemberPlacement, TheProgramStopsTheRunBetweenMembers) {
  Distribution d({ntfs_member("A.TXT", "a"), ntfs_member("B.TXT", "b"), ntfs_member("C.TXT", "c")});
  d.hooks.directories = {{"A.TXT", d.dir / "out"}, {"B.TXT", d.dir / "out"}, {"C.TXT", d.dir / "out"}};
  d.hooks.stop_after = "A.TXT";
  const auto r = run_placed(d.hooks, d.zip);
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(tree(d.dir / "out"), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(d.hooks.calls, (std::vector<std::string>{"place A.TXT", "done A.TXT 0 1"}));
}

// A member the directory walk cannot take (here an unsupported method) is
// told in its place in archive order, across batches of the walk: the
// members before it finish clean, the program hears of it without placing
// it, and the run goes on when the program says so.
TEST(MemberPlacement, AMemberTheWalkSkipsIsToldInOrder) {
  std::vector<zipw::Member> members;
  for (int i = 0; i < 70; ++i) members.push_back(ntfs_member("M" + std::to_string(i), "x"));
  members[66].method = 99;
  members[66].raw = "?";
  Distribution d(members);
  for (int i = 0; i < 70; ++i) d.hooks.directories["M" + std::to_string(i)] = d.dir / "out";
  const auto r = run_placed(d.hooks, d.zip);
  EXPECT_EQ(r.result, warning) << r.err;
  ASSERT_EQ(d.hooks.calls.size(), 139u);
  for (int i = 0; i < 66; ++i) {
    EXPECT_EQ(d.hooks.calls[2 * i], "place M" + std::to_string(i));
    EXPECT_EQ(d.hooks.calls[2 * i + 1], "done M" + std::to_string(i) + " 0 1");
  }
  EXPECT_EQ(d.hooks.calls[132], "done M66 1 1");
  EXPECT_EQ(d.hooks.calls[133], "place M67");
  EXPECT_EQ(d.hooks.calls[138], "done M69 1 1");
  EXPECT_EQ(tree(d.dir / "out").size(), 69u);
}

// A member that fails (a CRC error) stops nothing by itself: the program
// hears its result and stops the run; the members after it are not touched.
TEST(MemberPlacement, AFailedMemberIsTheProgramsToStopAt) {
  zipw::Member bad = ntfs_member("B.TXT", "bbbb");
  bad.crc = 1;
  Distribution d({ntfs_member("A.TXT", "a"), bad, ntfs_member("C.TXT", "c")});
  d.hooks.directories = {{"A.TXT", d.dir / "out"}, {"B.TXT", d.dir / "out"}, {"C.TXT", d.dir / "out"}};
  d.hooks.stop_after = "B.TXT";
  const auto r = run_placed(d.hooks, d.zip);
  EXPECT_GT(r.result, warning) << r.err;
  EXPECT_EQ(d.hooks.calls.size(), 4u);
  ASSERT_GE(d.hooks.calls.size(), 4u);
  EXPECT_EQ(d.hooks.calls[3].rfind("done B.TXT ", 0), 0u);
  EXPECT_NE(d.hooks.calls[3], "done B.TXT 0 4");
  EXPECT_FALSE(fs::exists(d.dir / "out/C.TXT"));
}

// Without the placement, the run is the command line's: -d decides.
// A program that hears of its files late (as the setup program does, whose
// journal records each file it installed): new files may be finished on the
// engine's writer thread, and each is told once, in archive order, after it
// was placed, and only when it is finished: whole, with its time, the size
// and CRC-32 stated being what the file holds.
struct LateListener : Placer {
  struct Told {
    std::string path;
    std::size_t places_before = 0;  // place calls made when this file was told
    bool existed = false;
    bool complete = false;
    bool measured = false;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::string content;  // the file's bytes when told
    fs::file_time_type time{};
  };
  std::vector<Told> told;
  std::size_t places = 0;

  bool hears_output_files_late() const override { return true; }
  const char* place_member(const char* name, std::uint64_t size) override {
    ++places;
    return Placer::place_member(name, size);
  }
  void member_output_done(const char* path, bool existed, bool complete, const WrittenFile* written) override {
    Told t;
    t.path = path;
    t.places_before = places;
    t.existed = existed;
    t.complete = complete;
    t.measured = written != nullptr;
    if (written != nullptr) {
      t.size = written->size;
      t.crc = written->crc;
    }
    t.content = testutil::read_file(path);
    std::error_code ec;
    t.time = fs::last_write_time(path, ec);
    told.push_back(std::move(t));
  }
};

TEST(MemberPlacement, FilesFinishedBehindAreToldInOrderWhenFinished) {
  constexpr int member_count = 60;
  std::vector<zipw::Member> members;
  for (int i = 0; i < member_count; ++i) {
    // Small and large, stored and deflated; two folders taking turns.
    const std::string data(static_cast<std::size_t>(100 + (i % 7) * 9000 + (i == 30 ? 1500000 : 0)),
                           static_cast<char>('a' + i % 26));
    members.push_back(ntfs_member("D" + std::to_string(i % 2) + "/F" + std::to_string(i) + ".DAT", data,
                                  i % 3 == 0 ? 0 : 8));
  }
  testutil::ScratchDir dir;
  zipw::Archive a;
  a.members = members;
  const std::string zip = write_archive(dir, a);
  LateListener hooks;
  for (int i = 0; i < member_count; ++i)
    hooks.directories[members[static_cast<std::size_t>(i)].name] = dir / ("out" + std::to_string(i % 2));
  const auto r = run_placed(hooks, zip);
  EXPECT_EQ(r.result, ok) << r.err;
  ASSERT_EQ(hooks.told.size(), static_cast<std::size_t>(member_count)) << r.err;
  for (int i = 0; i < member_count; ++i) {
    const auto& t = hooks.told[static_cast<std::size_t>(i)];
    const zipw::Member& m = members[static_cast<std::size_t>(i)];
    const std::string path = dir / ("out" + std::to_string(i % 2) + "/F" + std::to_string(i) + ".DAT");
    EXPECT_EQ(fs::path(t.path), fs::path(path)) << "told in archive order, at " << i;
    EXPECT_GT(t.places_before, static_cast<std::size_t>(i)) << "told after it was placed: " << path;
    EXPECT_FALSE(t.existed) << path;
    EXPECT_TRUE(t.complete) << path;
    ASSERT_TRUE(t.measured) << path;
    EXPECT_EQ(t.size, m.data.size()) << path;
    EXPECT_EQ(t.crc, zipw::crc32_of(m.data)) << path;
    EXPECT_TRUE(t.content == m.data) << path << ": the file was not whole when told";
    EXPECT_EQ(t.time, fs::last_write_time(path)) << path << ": its time was set before it was told";
  }
}

TEST(MemberPlacement, ProgramsThatDoNotPlaceKeepTheRunsRoot) {
  Distribution d({ntfs_member("A.TXT", "a")});
  struct Plain : EngineHooks {
    int ask_yes_no(HookText, HookText, const char*, int) override { return 0; }
  } plain;
  engine.hooks = &plain;
  const auto r = enginetest::run_main({"unpak", "-qq", "-j", d.zip, "-d", d.dir / "root"});
  engine.hooks = nullptr;
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(tree(d.dir / "root"), std::vector<std::string>{"A.TXT"});
}

}  // namespace
