// Helpers of the tests that run whole archives through the engine: members
// made on NTFS (so that their names keep their case), archives written into
// a scratch folder, runs on a fresh engine state as `unpak` makes them, and
// the contents of a folder after a run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace archiveruns {

inline zipw::Member ntfs_member(const std::string& name, const std::string& data, int method = 0) {
  zipw::Member m;
  m.name = name;
  m.data = data;
  m.method = method;
  m.host_made = 11;
  return m;
}

inline std::string write_archive(const testutil::ScratchDir& dir, const zipw::Archive& a,
                                 const std::string& name = "a.zip") {
  std::string path = dir / name;
  EXPECT_TRUE(zipw::write_file(path, zipw::build(a)));
  return path;
}

// args without the program name, which is "unpak".
inline enginetest::RunOutput run(EngineState& s, std::vector<std::string> args) {
  args.insert(args.begin(), "unpak");
  return enginetest::run(s, args);
}

inline enginetest::RunOutput run(std::vector<std::string> args) {
  auto s = std::make_unique<EngineState>();
  return run(*s, std::move(args));
}

// Every entry below root, as sorted paths relative to it.
inline std::vector<std::string> tree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    names.push_back(fs::relative(it->path(), root, ec).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace archiveruns
