// The worker's member patterns against the real engine: each member,
// extracted by its pattern as the worker runs the engine, yields that
// member and no other, whatever wildcard characters its name holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "installer/imisc/member_target.h"
#include "support/engine_runner.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name, data, file;  // member name, content, the file -j makes of it
};

const std::vector<Entry> entries = {
    {"a[1].txt", "bracket", "a[1].txt"},
    {"a1.txt", "plain", "a1.txt"},
    {"*.txt", "star", "*.txt"},
    {"wh?t", "question", "wh?t"},
    {"-d", "dash d", "-d"},
    {"-x", "dash x", "-x"},
    {"b.txt", "b", "b.txt"},
    {"LOG/c.txt", "in the log", "c.txt"},
    {"[!a]*", "set", "[!a]*"},
    // Escaped, a pattern of 195 characters: an argument sized to its text.
    {"SCRIPT/" + std::string(40, '[') + "/" + std::string(60, 'x') + "[1].txt", "long",
     std::string(60, 'x') + "[1].txt"},
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void expect_each_member_alone(std::uint8_t host) {
  enginetest::ScratchDir scratch(host == 0 ? "member-pattern-fat" : "member-pattern-unix");
  zipw::Archive archive;
  for (const Entry& e : entries) {
    zipw::Member m;
    m.name = e.name;
    m.data = e.data;
    m.host_made = host;  // FAT: the engine matches without regard to case
    archive.members.push_back(m);
  }
  const std::string zip = scratch.file("install.zip");
  ASSERT_TRUE(zipw::write_file(zip, zipw::build(archive)));

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
#ifdef _WIN32
    // Windows file names hold no "*" or "?": the worker refuses such members
    // before extracting (CheckMemberFileName); the rest must still be exact.
    if (e.file.find_first_of("*?") != std::string::npos) continue;
#endif
    std::string pattern;
    ASSERT_EQ(member_pattern(pattern, e.name.c_str()), MemberRefusal::none) << e.name;
    const std::string dir = scratch.file("out" + std::to_string(i));
    auto state = std::make_unique<EngineState>();
    const enginetest::RunOutput run =
        enginetest::run(*state, {"unpak", "-qq", "-j", zip, pattern.data(), "-d", dir});
    EXPECT_EQ(run.result, ok) << e.name << " as " << pattern.data() << ": " << run.err;
    std::vector<std::string> found;
    if (fs::exists(dir))
      for (const auto& f : fs::directory_iterator(dir)) found.push_back(f.path().filename().string());
    const std::vector<std::string> expected = {e.file};
    EXPECT_EQ(found, expected) << e.name << " as " << pattern.data();
    if (found == expected) {
      EXPECT_EQ(read_file(fs::path(dir) / e.file), e.data) << e.name;
    }
  }
}

TEST(MemberPatternEngine, EachMemberAndOnlyItUnixHost) {
  expect_each_member_alone(3);
}

TEST(MemberPatternEngine, EachMemberAndOnlyItFatHost) {
  expect_each_member_alone(0);
}

}  // namespace
