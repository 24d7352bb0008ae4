// Engine runs with captured output (see engine_runner.h).
#include "support/engine_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "engine/engine_main.h"

namespace enginetest {

namespace {

// A null state means engine_main on the program's one state; otherwise engine_run is called on s.
// Each argument gets its own buffer of at least 100 bytes, owned by the returned record, so the
// engine's pointers into argv outlive this call.
RunOutput run_with(EngineState* s, const std::vector<std::string>& args) {
  RunOutput r;
  auto& storage = r.arguments;
  auto& argv = r.argv;
  for (const std::string& a : args) {
    // Room as the installer gives its arguments (100 bytes) or more.
    std::size_t size = a.size() + 1 < 100 ? 100 : a.size() + 1;
    storage.push_back(std::make_unique<char[]>(size));
    a.copy(storage.back().get(), a.size());
    storage.back()[a.size()] = '\0';
    argv.push_back(storage.back().get());
  }
  argv.push_back(nullptr);
  // Flushing before capturing keeps earlier buffered output out of this run; flushing after makes
  // sure everything the engine printed is captured.
  std::fflush(stdout);
  std::fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int argc = static_cast<int>(args.size());
  r.result = s ? engine_run(*s, argc, argv.data()) : engine_main(argc, argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  r.err = unix_lines(testing::internal::GetCapturedStderr());
  r.out = unix_lines(testing::internal::GetCapturedStdout());
  return r;
}

}  // namespace

RunOutput run(EngineState& s, const std::vector<std::string>& args) {
  return run_with(&s, args);
}

RunOutput run_main(const std::vector<std::string>& args) {
  return run_with(nullptr, args);
}

// When the random name already exists, create_directories returns false without an error and
// another name is drawn; a real error throws.
ScratchDir::ScratchDir(const std::string& name) {
  namespace fs = std::filesystem;
  std::random_device random;
  for (;;) {
    fs::path dir = fs::temp_directory_path() / ("vok_" + name + "_" + std::to_string(random() % 1000000000u));
    std::error_code ec;
    if (fs::create_directories(dir, ec)) {
      path_ = dir.generic_string();
      return;
    }
    if (ec) throw std::runtime_error("cannot create " + dir.generic_string());
  }
}

// The error code form of remove_all keeps the destructor from throwing when removal fails.
ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string unix_lines(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped, so "a\r\r\nb" becomes "a\r\nb".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Every call gets a fresh state, so no options carry over from an earlier run.
RunOutput run_unpak(std::vector<std::string> args) {
  args.insert(args.begin(), "unpak");
  auto s = std::make_unique<EngineState>();
  return run(*s, args);
}

}  // namespace enginetest
