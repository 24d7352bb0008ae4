// Generated hostile member names: a seeded generator builds a few hundred
// archives whose names combine the ways a name can try to leave the
// extraction directory or confuse the file system ("..", absolute and UNC
// roots, drive letters, device names, trailing dots and blanks, components
// longer than a path, control bytes, Ctrl-V quoting, backslashes, a name
// repeated, a directory entry followed by a file of the same name). Each
// archive is extracted into a sandbox nested a few levels deep; afterwards
// nothing may exist outside the extraction directory but what the test put
// there, and the engine's result must be one of its defined codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "support/archive_runs.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace {

using testutil::ScratchDir;
namespace fs = std::filesystem;
using archiveruns::tree;

// Pieces of hostile names; "@" stands for the sandbox's absolute path.
const std::vector<std::string>& pieces() {
  static const std::vector<std::string> list = {
      "..", "../..", "../../..", ".", "", "/", "//", "\\", "..\\", "\\\\srv\\share\\", "//srv/share/",
      "@/", "C:", "c:/", "C:\\", "z:..", "CON", "nul.txt", "com1", "LPT9.log", "CONIN$", "aux.", "a.", "b ",
      "dots...", " lead", std::string(300, 'L'), std::string(255, 'M'), "\x01\x1b[2J", "\x7f", "\xff",
      "\x16/", "\x16\\", "\x16:", "\x16\x16", "x;1", "name:stream", "f.txt", "dir", "d\x16", "*?<>|\"",
  };
  return list;
}

std::string generate_name(std::mt19937& random, const std::string& sandbox) {
  std::uniform_int_distribution<std::size_t> piece(0, pieces().size() - 1);
  std::uniform_int_distribution<int> count(1, 5);
  std::uniform_int_distribution<int> coin(0, 3);
  std::string name;
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    std::string p = pieces()[piece(random)];
    if (p.rfind("@", 0) == 0) p = sandbox + p.substr(1);
    name += p;
    if (coin(random) != 0) name += "/";
  }
  if (coin(random) == 0) name += "esc.txt";
  return name;
}

// One archive: a handful of generated names, some repeated, some as a
// directory entry followed by a file of the same name.
zipw::Archive generate_archive(std::mt19937& random, const std::string& sandbox) {
  zipw::Archive a;
  std::uniform_int_distribution<int> count(1, 6);
  std::uniform_int_distribution<int> kind(0, 5);
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    zipw::Member m;
    m.name = generate_name(random, sandbox);
    m.data = "member " + std::to_string(i);
    m.host_made = static_cast<std::uint8_t>(kind(random) == 0 ? 0 : 3);
    switch (kind(random)) {
      case 0:  // the same name again
        a.members.push_back(m);
        break;
      case 1: {  // a directory entry, then a file of that name
        zipw::Member d = m;
        d.name = m.name + "/";
        d.data.clear();
        a.members.push_back(d);
        break;
      }
      default:
        break;
    }
    a.members.push_back(m);
  }
  return a;
}

bool defined_result(int r) {
  static constexpr int results[] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 50, 51};
  return std::find(std::begin(results), std::end(results), r) != std::end(results);
}

TEST(HostileNames, GeneratedNamesStayInsideTheExtractionDirectory) {
  ScratchDir dir;
  // sandbox/1/2/3/in is the extraction directory: up to three ".." levels
  // that escaped would still land inside the sandbox and be seen.
  const std::string sandbox = dir.str();
  const std::string inner = sandbox + "/1/2/3";
  const std::string target = inner + "/in";
  const std::vector<std::string> expected_outside = {"1", "1/2", "1/2/3", "1/2/3/a.zip", "1/2/3/in"};
  // Anything written relative to the current directory lands in the sandbox too.
  const fs::path old_cwd = fs::current_path();
  fs::create_directories(sandbox + "/1");
  fs::current_path(sandbox + "/1");
  std::mt19937 random(20261212);
  constexpr int archives = 300;
  int members = 0, warned = 0;
  for (int i = 0; i < archives; ++i) {
    fs::create_directories(target);
    zipw::Archive a = generate_archive(random, sandbox);
    members += static_cast<int>(a.members.size());
    const std::string zip = inner + "/a.zip";
    ASSERT_TRUE(zipw::write_file(zip, zipw::build(a)));
    auto s = std::make_unique<EngineState>();
    auto r = enginetest::run(*s, {"unpak", "-qq", "-o", zip, "-d", target});
    if (r.result != ok) ++warned;

    std::string names;
    for (const zipw::Member& m : a.members) names += "  [" + m.name + "]\n";
    EXPECT_TRUE(defined_result(r.result)) << "archive " << i << " result " << r.result << "\n" << names;
    std::vector<std::string> outside;
    for (const std::string& e : tree(sandbox))
      if (e.rfind("1/2/3/in/", 0) != 0) outside.push_back(e);
    EXPECT_EQ(outside, expected_outside) << "archive " << i << ":\n" << names << r.err;
    fs::remove_all(target);
    if (outside != expected_outside) break;
  }
  fs::current_path(old_cwd);
  // The generator really is hostile: most archives draw a warning or worse.
  EXPECT_GT(members, archives);
  EXPECT_GT(warned, archives / 2);
}

}  // namespace
