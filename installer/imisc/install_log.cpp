// The installation log (see install_log.h).
#include "installer/imisc/install_log.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "installer/imisc/path_text.h"
#include "platform/sys_fileops.h"

namespace {

// open_new_in tries the numbers #001 to this bound in one folder for one day.
constexpr int most_logs_a_day = 999;

// "YYYY-MM-DD" and "HH:MM:SS" of the local time now.
std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  const std::tm* fields = std::localtime(&now);  // callers hold the log's lock
  // std::localtime returns a shared static buffer, so the fields are copied out at once; a null
  // result gives all-zero fields.
  return fields != nullptr ? *fields : std::tm{};
}

}  // namespace

int InstallLog::open_named(const char* path) {
  const std::lock_guard lock(mutex_);
  // errno is cleared so a stale value is never returned; a failure that sets none is reported as
  // EACCES. reset closes any earlier log file.
  errno = 0;
  file_.reset(sys::create_file(path, false));
  if (!file_.valid()) return errno != 0 ? errno : EACCES;
  path_ = path;
  return 0;
}

int InstallLog::open_append(const char* path) {
  const std::lock_guard lock(mutex_);
  errno = 0;
  file_.reset(sys::open_file_append(path));
  if (!file_.valid()) return errno != 0 ? errno : EACCES;
  path_ = path;
  return 0;
}

int InstallLog::open_new_in(const char* folder) {
  const std::lock_guard lock(mutex_);
  // The date is taken once, so every name tried carries the same day even across midnight; with
  // all names taken the result stays EEXIST.
  const std::tm today = local_now();
  int error = EEXIST;
  for (int number = 1; number <= most_logs_a_day; ++number) {
    std::array<char, 64> name{};
    std::snprintf(name.data(), name.size(), "VOK Setup Log %04d-%02d-%02d #%03d.txt", today.tm_year + 1900,
                  today.tm_mon + 1, today.tm_mday, number);
    PathText path{};
    if (!join_path(path, folder, name.data())) return ENAMETOOLONG;
    errno = 0;
    file_.reset(sys::create_file(path.data(), true));
    if (file_.valid()) {
      path_ = path.data();
      return 0;
    }
    error = errno != 0 ? errno : EACCES;
    if (error != EEXIST) return error;  // not a name taken: another name will not help
  }
  return error;
}

void InstallLog::line(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  vline(format, args);
  va_end(args);
}

// Two passes over the format: vsnprintf measures on a va_copy, because a va_list can be consumed
// only once, then prints into the string after the stamp.
void InstallLog::vline(const char* format, std::va_list args) {
  const std::lock_guard lock(mutex_);
  if (!file_.valid()) return;
  const std::tm now = local_now();
  std::array<char, 32> stamp{};
  const int stamp_length =
      std::snprintf(stamp.data(), stamp.size(), "%04d-%02d-%02d %02d:%02d:%02d  ", now.tm_year + 1900,
                    now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0 || stamp_length < 0) return;
  std::string text(stamp.data(), static_cast<std::size_t>(stamp_length));
  // One byte more than the text for vsnprintf's terminator, which is then overwritten by the
  // line's '\n'.
  text.resize(text.size() + static_cast<std::size_t>(length) + 1);
  std::vsnprintf(text.data() + stamp_length, static_cast<std::size_t>(length) + 1, format, args);
  text.back() = '\n';
#if defined(_WIN32)
  text.insert(text.size() - 1, "\r");
#endif
  // One write: a line is there whole or not at all, even when the run is killed.
  (void)sys::write_file(file_.get(), text.data(), static_cast<unsigned>(text.size()));
}

void InstallLog::close() {
  const std::lock_guard lock(mutex_);
  file_.reset();
}

InstallLog& install_log() {
  static InstallLog log;
  return log;
}

// A "\r\n" pair becomes a single separator: "a\r\nb\nc" gives "a / b / c".
std::string one_line(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\r' || *p == '\n') {
      if (p[0] == '\r' && p[1] == '\n') ++p;
      out += " / ";
    } else {
      out += *p;
    }
  }
  return out;
}
