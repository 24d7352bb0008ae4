// The engine's reason for a failure as one line (see engine_reason.h).
#include "installer/imisc/engine_reason.h"

#include <cstdio>

namespace {

// "1 archive had fatal errors.": the run's tally, not a reason.
bool is_run_summary(std::string_view line) {
  // Needs at least one leading digit and then exactly one of the four tails: "12 archives had
  // fatal errors." is a tally, "archives had fatal errors." is not.
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits == 0) return false;
  line.remove_prefix(digits);
  return line == " archive had fatal errors." || line == " archives had fatal errors." ||
         line == " archive had warnings but no fatal errors." ||
         line == " archives had warnings but no fatal errors.";
}

}  // namespace

std::string engine_reason(std::string_view printed, int result) {
  std::string reason;
  while (!printed.empty()) {
    // "\r\n" splits into the line and an empty one, which the blank test drops.
    const std::size_t end = printed.find_first_of("\r\n");
    std::string_view line = printed.substr(0, end);
    // With no line end left, the rest is the last line and the loop ends.
    printed.remove_prefix(end == std::string_view::npos ? printed.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || is_run_summary(line)) continue;
    if (!reason.empty()) reason += "; ";
    reason += line;
  }
  // Result 3 with nothing printed reads "the extraction engine ended with result 3".
  if (reason.empty()) {
    char text[64];
    std::snprintf(text, sizeof text, "the extraction engine ended with result %d", result);
    reason = text;
  }
  // The cut keeps 397 characters and adds "...", 400 in all.
  if (reason.size() > engine_reason_max_length) {
    reason.resize(engine_reason_max_length - 3);
    reason += "...";
  }
  return reason;
}
