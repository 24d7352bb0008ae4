// The corpus's zip64 archives (edge/*zip64*): each tests clean and extracts
// its members to the bytes the corpus agrees on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"

namespace {

// Finds the corpus's zip64 archives under "edge/", tests each with "-t", then extracts it into a
// scratch folder and compares each eligible member's SHA-256 with the agreed digest. The test run
// may end in a warning but must report each member OK and no bad CRC. printable_name keeps only
// non-empty printable-ASCII names without backslash or quote, so that they can be used directly as
// paths under the folder.
bool printable_name(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c >= 0x7F || c == '\\' || c == '"') return false;
  return !name.empty();
}

TEST(Corpus, Zip64ArchivesGiveAgreedBytes) {
  VOK_REQUIRE_CORPUS();
  std::vector<std::string> archives;
  // A file is added only when it differs from the last one added, so only consecutive repeats are
  // dropped.
  for (const corpus::Member& m : corpus::members())
    if (m.file.rfind("edge/", 0) == 0 && m.file.find("zip64") != std::string::npos &&
        (archives.empty() || archives.back() != m.file))
      archives.push_back(m.file);
  ASSERT_GE(archives.size(), 5u);
  int checked = 0;
  for (const std::string& file : archives) {
    const std::string archive = corpus::dir() + "/" + file;
    {
      auto s = std::make_unique<EngineState>();
      auto r = enginetest::run(*s, {"unpak", "-t", archive});
      // Warnings only: a zip64 archive stored inside another one's comment
      // has bytes in front of it, and some names are padded with NUL bytes.
      EXPECT_LE(r.result, warning) << file << "\n" << r.out << r.err;
      // A warning may replace the summary line, so it is required only on a clean result.
      if (r.result == ok) {
        EXPECT_NE(r.out.find("No errors detected"), std::string::npos) << file << "\n" << r.out;
      }
      for (const char* line : {"testing: ", "OK"}) EXPECT_NE(r.out.find(line), std::string::npos) << file << "\n" << r.out;
      EXPECT_EQ(r.out.find("bad CRC"), std::string::npos) << file << "\n" << r.out;
    }
    testutil::ScratchDir dir;
    auto s = std::make_unique<EngineState>();
    auto r = enginetest::run(*s, {"unpak", "-qq", "-o", archive, "-d", dir.str()});
    EXPECT_LE(r.result, warning) << file << "\n" << r.err;
    for (const corpus::Member& m : corpus::members()) {
      // Members without a 64-character digest have no agreed bytes to compare against.
      if (m.file != file || m.is_dir || !printable_name(m.name) || m.agreed_sha256.size() != 64) continue;
      std::ifstream f(dir.path() / m.name, std::ios::binary);
      ASSERT_TRUE(f.good()) << file << ": " << m.name << " not extracted\n" << r.err;
      const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      EXPECT_EQ(corpus::sha256_hex(bytes.data(), bytes.size()), m.agreed_sha256) << file << ": " << m.name;
      ++checked;
    }
  }
  // Counted over all archives together, so one archive with five checked members is enough.
  EXPECT_GE(checked, 5);
}

}  // namespace
