// The installer's questions before a product file is replaced (see
// overwrite_questions.h).
#include "engine/overwrite_questions.h"

#include <cctype>
#include <cstring>

#include "engine/engine_hooks.h"

namespace {

// Installer files whose replacement is asked about: names compared with the
// end of the output path, ignoring case.
constexpr const char* question_files[] = {"DIALDIR", "SENDFAX.VRX", "LITEBBS.VRX", "VOKEVENT.VRX",
                                          "VOKXFER.VRX"};
// Files here share one question: the first one met asks, and the answer, kept in option_files_yes
// or option_files_no, decides every later one.
constexpr const char* option_files[] = {"STANDARD.VOK", "STANDARD.TRF", "STANDARD.VKY", "STANDARD.VPA",
                                        "STANDARD.VPH", "STANDARD.VTB", "STANDARD.VTR"};

bool ends_with_ignoring_case(const char* path, const char* ending) {
  const std::size_t path_len = std::strlen(path);
  const std::size_t len = std::strlen(ending);
  // A path shorter than the ending cannot end with it, and this check keeps tail from pointing
  // before the path.
  if (path_len < len) return false;
  const char* tail = path + path_len - len;
  for (std::size_t i = 0; i < len; ++i)
    if (std::toupper(static_cast<unsigned char>(tail[i])) !=
        std::toupper(static_cast<unsigned char>(ending[i])))
      return false;
  return true;
}

template <std::size_t N>
const char* find_ending(const char* path, const char* const (&list)[N]) {
  for (const char* entry : list)
    if (ends_with_ignoring_case(path, entry)) return entry;
  return nullptr;
}

}  // namespace

// Ordinary files return true without any question; only names ending as in one of the two lists
// reach a hook.
bool confirm_overwrite(EngineState& s) {
  MemberState& ms = s.member;
  const char* path = ms.member_name.data();
  // The answer starts as yes and is turned to 'n' only on one of the two refusing paths below.
  ms.answer[0] = 'y';
  bool special = false;
  int yes = 1;
  if (find_ending(path, question_files) != nullptr) {
    special = true;
    // Without hooks yes is 0, so the file is kept.
    yes = s.hooks ? s.hooks->ask_yes_no(HookText::title_information, HookText::msg_overwrite_file, path,
                                        hook_question_style)
                  : 0;
  }
  if (find_ending(path, option_files) != nullptr) {
    special = true;
    // A program without hooks stores no here, and that holds for the rest of the run.
    if (!ms.option_files_yes && !ms.option_files_no) {
      int answer = s.hooks ? s.hooks->ask_yes_no(HookText::title_information, HookText::msg_overwrite_options,
                                                 nullptr, hook_question_style)
                           : 0;
      if (answer)
        ms.option_files_yes = 1;
      else
        ms.option_files_no = 1;
    }
    yes = ms.option_files_yes ? 1 : 0;
  }
  if (!yes) {
    ms.answer[0] = 'n';
    return false;
  }
  // A yes on a listed file counts only once keep_backup reports a backup kept.
  if (special) {
    // No backup, no replacement: the user was promised one.
    if (s.hooks == nullptr || !backup_kept(s.hooks->keep_backup(path))) {
      ms.answer[0] = 'n';
      return false;
    }
  }
  return true;
}
