// Full disk, short write and failed create, forced through the platform
// layer's fault table (platform/sys_fault.h), so that they run in-process in
// both builds, the Windows one under Wine included. (extract_disk_full_test
// makes a real short write with a file-size limit, on POSIX only.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/background_writer.h"
#include "engine/engine_hooks.h"
#include "engine/engine_state.h"
#include "platform/sys_fault.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace {

using testutil::ScratchDir;

struct FaultCase {
  const char* what;
  sys::Fault fault;
  int skip;               // calls let through before the fault strikes
  const char* reply;      // to the write-error question
  EngineResult result;
  const char* message;    // in standard error
  bool first_whole;       // first.txt written completely
  bool last_written;      // last.txt written completely
};

TEST(ForcedFaults, FullDiskShortWriteAndFailedCreate) {
  const std::string first(1000, 'a');
  const std::string last(700, 'c');
  const FaultCase cases[] = {
      {"short write, stop", sys::Fault::short_write, 0, "n\n", disk_full, "write error (disk full?)", false,
       false},
      // Going on leaves the member incomplete: said so, and the result stays 50.
      {"full disk, go on", sys::Fault::full_disk, 0, "y\n", disk_full, "first.txt is incomplete", false, false},
      {"failed create", sys::Fault::failed_create, 0, "", disk_full, "error:  cannot create ", false, false},
      {"second create fails", sys::Fault::failed_create, 1, "", disk_full, "error:  cannot create ", true,
       false},
  };
  for (const FaultCase& c : cases) {
    ScratchDir dir;
    zipw::Archive a;
    for (const auto& [name, data] : {std::pair<std::string, std::string>{"first.txt", first}, {"last.txt", last}}) {
      zipw::Member m;
      m.name = name;
      m.data = data;
      a.members.push_back(m);
    }
    ASSERT_TRUE(zipw::write_file(dir / "a.zip", zipw::build(a)));
    testutil::set_stdin(dir, c.reply);
    auto state = std::make_unique<EngineState>();
    sys::fault_arm(c.fault, c.skip);
    const enginetest::RunOutput r = enginetest::run(*state, {"unpak", "-q", dir / "a.zip", "-d", dir / "out"});
    sys::fault_clear_all();
    EXPECT_EQ(r.result, c.result) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(testutil::read_file(dir / "out/first.txt") == first, c.first_whole) << c.what;
    EXPECT_EQ(testutil::read_file(dir / "out/last.txt") == last, c.last_written) << c.what;
  }
  testutil::set_stdin(ScratchDir(), "");
}

// A member of a megabyte and more is written behind the decoder, its runs
// gathered into writes of the writer's buffer size: the fault strikes in the middle of the
// member, and at its last write, which only the member's end finds out.
// Stored and deflated alike, and over an existing file, which stays.
TEST(ForcedFaults, FullDiskUnderALargeMember) {
  std::string big(2 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string last(700, 'c');
  const int writes = static_cast<int>(big.size() / BackgroundWriter::buffer_size);
  struct LargeCase {
    const char* what;
    int method;
    int skip;           // whole buffer writes before the fault: the member makes `writes`
    const char* reply;
    bool existing;      // first.bin is there before, and -o replaces it
    const char* message;
    int questions;      // the fault stays: going on meets it again at last.txt
  };
  const LargeCase cases[] = {
      {"stored, middle, stop", 0, 3, "n\n", false, "first.bin:  write error (disk full?)", 1},
      {"deflated, middle, go on", 8, 3, "y\ny\n", false, "first.bin is incomplete", 2},
      {"deflated, last write, stop", 8, writes - 1, "n\n", false, "first.bin:  write error (disk full?)", 1},
      {"stored, over a file, stop", 0, 5, "n\n", true, "first.bin:  the existing file is left as it was", 1},
  };
  for (const LargeCase& c : cases) {
    ScratchDir dir;
    zipw::Archive a;
    zipw::Member first;
    first.name = "first.bin";
    first.data = big;
    first.method = c.method;
    zipw::Member second;
    second.name = "last.txt";
    second.data = last;
    a.members = {first, second};
    ASSERT_TRUE(zipw::write_file(dir / "a.zip", zipw::build(a)));
    const std::string before = "the user's own file";
    if (c.existing) {
      std::filesystem::create_directories(dir / "out");
      testutil::write_file(dir / "out/first.bin", before);
    }
    testutil::set_stdin(dir, c.reply);
    auto state = std::make_unique<EngineState>();
    sys::fault_arm(sys::Fault::full_disk, c.skip);
    const enginetest::RunOutput r =
        enginetest::run(*state, {"unpak", "-q", "-o", dir / "a.zip", "-d", dir / "out"});
    sys::fault_clear_all();
    EXPECT_EQ(r.result, disk_full) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    int asked = 0;
    for (std::size_t at = r.err.find("Continue?"); at != std::string::npos; at = r.err.find("Continue?", at + 1))
      ++asked;
    EXPECT_EQ(asked, c.questions) << c.what << ": " << r.err;
    const std::string written = testutil::read_file(dir / "out/first.bin");
    if (c.existing) {
      EXPECT_EQ(written, before) << c.what;
    } else {
      // What was written is the member's beginning, whole writes of it. The
      // fault counts every write of the process: when the writer thread
      // lags, the next member's small file may be written in line (the
      // ring full) before the member's last buffers, and take one of the
      // writes the fault lets through.
      const std::size_t buffer = BackgroundWriter::buffer_size;
      EXPECT_EQ(written.size() % buffer, 0u) << c.what;
      EXPECT_LE(written.size(), buffer * static_cast<std::size_t>(c.skip)) << c.what;
      EXPECT_GE(written.size(), buffer * static_cast<std::size_t>(c.skip - 1)) << c.what;
      EXPECT_EQ(written, big.substr(0, written.size())) << c.what;
    }
    EXPECT_NE(testutil::read_file(dir / "out/last.txt"), last) << c.what;
  }
  testutil::set_stdin(ScratchDir(), "");
}

// Small files are written and finished behind the decoder, so a write that
// fails is found out a few members later, and asked about then under its own
// file's name. The run ends as if the question had come at the failed write:
// "yes" says the file is incomplete and goes on; "no" is the last word on the
// file, and the files made after it are removed (members after it in the
// archive are not there), nothing more is asked.
// Twelve small deflated members, f0.txt to f11.txt, in dir/a.zip.
constexpr int small_member_count = 12;
void write_small_members(const ScratchDir& dir) {
  zipw::Archive a;
  for (int i = 0; i < small_member_count; ++i) {
    zipw::Member m;
    m.name = "f" + std::to_string(i) + ".txt";
    m.data = std::string(3000, static_cast<char>('a' + i));
    m.method = 8;
    a.members.push_back(m);
  }
  ASSERT_TRUE(zipw::write_file(dir / "a.zip", zipw::build(a)));
}

TEST(ForcedFaults, FullDiskFoundBehindTheDecoder) {
  ScratchDir dir;
  constexpr int member_count = small_member_count;
  auto path_of = [&](int i) { return dir / ("out/f" + std::to_string(i) + ".txt"); };
  write_small_members(dir);
  testutil::set_stdin(dir, "y\nn\n");
  auto state = std::make_unique<EngineState>();
  sys::fault_arm(sys::Fault::full_disk, 0);
  const enginetest::RunOutput r = enginetest::run(*state, {"unpak", "-q", dir / "a.zip", "-d", dir / "out"});
  sys::fault_clear_all();
  testutil::set_stdin(ScratchDir(), "");
  EXPECT_EQ(r.result, disk_full) << r.err;
  const std::string question = ":  write error (disk full?).  Continue? (y/n/^C) ";
  std::vector<std::string> asked;
  for (std::size_t at = r.err.find(question); at != std::string::npos; at = r.err.find(question, at + 1)) {
    const std::size_t line = r.err.rfind('\n', at);
    asked.push_back(r.err.substr(line + 1, at - line - 1));
  }
  ASSERT_EQ(asked.size(), 2u) << "yes, then no, then no more questions: " << r.err;
  int stopped_at = -1;
  for (int i = 0; i < member_count; ++i)
    if (path_of(i) == asked[1]) stopped_at = i;
  ASSERT_GE(stopped_at, 0) << asked[1];
  for (int i = 0; i < member_count; ++i) {
    const std::string path = path_of(i);
    const bool incomplete = r.err.find("error:  " + path + " is incomplete (write error)") != std::string::npos;
    if (i < stopped_at) {
      // Before the stop: made, nothing in it, said to be incomplete.
      ASSERT_TRUE(std::filesystem::exists(path)) << path << ": " << r.err;
      EXPECT_EQ(std::filesystem::file_size(path), 0u) << path;
      EXPECT_TRUE(incomplete) << path << ": " << r.err;
    } else if (i == stopped_at) {
      EXPECT_TRUE(std::filesystem::exists(path)) << path << ": " << r.err;
      EXPECT_FALSE(incomplete) << "no is the last word: " << r.err;
    } else {
      EXPECT_FALSE(std::filesystem::exists(path)) << path << " is after the stop: " << r.err;
    }
  }
}

// The same with a program that hears of its files late: each file left is
// told once, and incomplete (none is whole on a full disk), so that the
// program can remove it or record it as it does a failed file in line.
TEST(ForcedFaults, FullDiskBehindTheDecoderIsToldToAProgramThatHearsLate) {
  struct LateHooks : EngineHooks {
    std::vector<std::string> told;
    int ask_yes_no(HookText, HookText, const char*, int) override { return 0; }
    bool hears_output_files_late() const override { return true; }
    void member_output_done(const char* path, bool existed, bool complete, const WrittenFile* written) override {
      told.push_back(std::string(path) + (existed ? " existed" : "") + (complete ? " complete" : "") +
                     (written != nullptr ? " measured" : ""));
    }
  };
  ScratchDir dir;
  constexpr int member_count = small_member_count;
  write_small_members(dir);
  testutil::set_stdin(dir, "y\nn\n");
  LateHooks hooks;
  auto state = std::make_unique<EngineState>();
  state->hooks = &hooks;
  sys::fault_arm(sys::Fault::full_disk, 0);
  const enginetest::RunOutput r = enginetest::run(*state, {"unpak", "-q", dir / "a.zip", "-d", dir / "out"});
  sys::fault_clear_all();
  testutil::set_stdin(ScratchDir(), "");
  EXPECT_EQ(r.result, disk_full) << r.err;
  std::vector<std::string> expected;
  for (int i = 0; i < member_count; ++i) {
    const std::string path = dir / ("out/f" + std::to_string(i) + ".txt");
    // Every file left is told, incomplete.
    if (std::filesystem::exists(path)) expected.push_back(path);
  }
  ASSERT_FALSE(expected.empty()) << r.err;
  std::vector<std::string> told_paths;
  for (const std::string& t : hooks.told) {
    EXPECT_EQ(t.find(" complete"), std::string::npos) << t << ": nothing is whole on a full disk";
    EXPECT_EQ(t.find(" existed"), std::string::npos) << t;
    told_paths.push_back(t.substr(0, t.find(' ')));
  }
  for (const std::string& path : expected)
    EXPECT_EQ(std::count(told_paths.begin(), told_paths.end(), path), 1) << path << "\n" << r.err;
  EXPECT_EQ(told_paths.size(), std::set<std::string>(told_paths.begin(), told_paths.end()).size());
}

}  // namespace
