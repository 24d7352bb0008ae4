// unpak: the extraction engine as a command-line program. The exit status is
// the engine's result code.
//
// The engine's installer call-backs get terminal versions here: the questions
// before an installer file (phone book, scripts, option files) is replaced
// are asked on standard error in the installer's English wording, and only a
// reply beginning with "y" counts as yes (no reply is no); the backup copy is
// a plain file copy.
//
// The fatal-signal handler is installed here, by the program, and not by the
// engine: a library that every test binary and fuzzer links must not take
// over SIGSEGV, or a sanitizer's report of a real memory fault becomes
// "zipfile probably corrupt" and exit status 3.
#include <array>
#include <csignal>
#include <cstdio>

#include "engine/engine_hooks.h"
#include "engine/engine_main.h"
#include "engine/engine_state.h"
#include "engine/options.h"
#include "engine/reports/member_table.h"

namespace {

class TerminalHooks final : public EngineHooks {
 public:
  int ask_yes_no(HookText title, HookText text, const char* argument, int /*style*/) override {
    std::fprintf(stderr, "%s: ", title == HookText::title_information ? "Information" : "Question");
    switch (text) {
      case HookText::msg_overwrite_file:
        std::fprintf(stderr, "Overwrite %s with VOK's installation defaults?", argument ? argument : "");
        break;
      case HookText::msg_overwrite_options:
        std::fprintf(
            stderr,
            "Overwrite existing option files with VOK's installation defaults (all VOK settings will "
            "be lost)?");
        break;
      case HookText::title_information:
        break;
    }
    std::fprintf(stderr, " (y/n) ");
    std::fflush(stderr);
    std::array<char, 16> reply{};
    if (std::fgets(reply.data(), static_cast<int>(reply.size()), stdin) == nullptr) return 0;
    return reply[0] == 'y' ? 1 : 0;
  }

  [[nodiscard]] bool hears_output_files() const override { return false; }

  BackupResult keep_backup(const char* path) override {
    BackupResult r = EngineHooks::keep_backup(path);
    if (!backup_kept(r))
      std::fprintf(stderr, "warning:  %s left unchanged: no backup could be kept (%s)\n", path,
                   backup_failure_text(r).c_str());
    return r;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, on_fatal_signal);
  std::signal(SIGTERM, on_fatal_signal);
  std::signal(SIGSEGV, on_fatal_signal);
  static TerminalHooks hooks;
  engine.hooks = &hooks;
  member_table.recording = false;  // only the installer reads it
  return engine_main(argc, argv);
}
