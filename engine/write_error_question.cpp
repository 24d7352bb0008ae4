// The question after a failed write (see write_error_question.h).
#include "engine/write_error_question.h"

#include <cstdio>

#include "engine/printable_name.h"

bool may_continue_after_write_error(EngineState& s, const char* path) {
  std::fprintf(stderr, "\n%s:  write error (disk full?).  Continue? (y/n/^C) ", PrintableName(path).c_str());
  std::fflush(stderr);
  // No reply (end of input) is no: never the answer to an earlier question.
  s.member.answer[0] = '\0';
  if (std::fgets(s.member.answer.data(), static_cast<int>(s.member.answer.size()), stdin) == nullptr) {
    std::clearerr(stdin);
    s.member.answer[0] = 'n';
  }
  return s.member.answer[0] == 'y';
}
