// File times and attributes: an extracted file gets the member's
// modification time and attributes.
//
// The member's time is stored as an MS-DOS date and time in local time; the
// file system keeps UTC, so the time goes through the platform's local-to-UTC
// conversion. The last-write time (creation and access times stay as they
// are) and a Unix member's permissions are set on the open file, before it
// is closed: no second open, no lookup by name. The MS-DOS attributes come
// last, by name, once the file has its final name (a replacement is renamed
// over the old file first), so a read-only member is still writable while
// its time is set. Where files have POSIX permission bits, a member made on
// Unix gets its own (see unix_mode.h); every other member gets the MS-DOS
// attribute mapping. Nothing here changes a member's result: a time or
// attribute that cannot be set leaves the file as written, after a message.
#include "engine/file_times.h"

#include <cstdio>
#include <optional>

#include "engine/unix_mode.h"
#include "engine/zip_format.h"

bool member_file_time(EngineState& s, sys::FileTime& out) {
  // Members mostly share their time: the last conversion is kept, as the
  // system's look-up of its time-zone rules costs a file query per call.
  MemberTimeCache& cache = s.out.member_time;
  const std::uint32_t key = (std::uint32_t{s.member.local.date} << 16) | s.member.local.time;
  if (cache.valid && cache.key == key) {
    out = cache.utc;
    return true;
  }
  sys::FileTime local;
  int e = sys::dos_date_time_to_local(s.member.local.date, s.member.local.time, local);
  if (e != 0) {
    std::printf("DosDateTime failed: %d\n", e);
    return false;
  }
  e = sys::local_to_utc(local, out);
  if (e != 0) {
    std::printf("LocalFileTime failed: %d\n", e);
    out = local;
    return true;
  }
  cache = {true, key, out};
  return true;
}

std::optional<unsigned> member_unix_permissions(const EngineState& s) {
  const MemberInfo* m = s.member.current_member;
  if (m == nullptr || m->host != zipfmt::host_unix || !sys::unix_permissions_supported()) return std::nullopt;
  return unix_permissions(static_cast<std::uint32_t>(m->unix_mode) << 16, s.out.creation_mask);
}

namespace {

void warn_attributes(int error) {
  if (error != 0) std::fprintf(stderr, "\nwarning (%d): could not set file attributes\n", error);
}

}  // namespace

void report_file_time_error(int error) {
  if (error != 0) std::printf("\nSetFileTime failed: %d\n", error);
}

void report_attribute_error(int error) {
  warn_attributes(error);
}

std::optional<unsigned> permissions_to_set(const EngineState& s) {
  // A new file was created with them (open_output_file).
  if (s.out.created_with_permissions) return std::nullopt;
  return member_unix_permissions(s);
}

void finish_output_file(EngineState& s) {
  sys::FileTime time;
  const int fd = s.out.output.fd();
  if (member_file_time(s, time)) report_file_time_error(sys::set_open_file_time(fd, time));
  if (const auto mode = permissions_to_set(s)) report_attribute_error(sys::set_open_unix_permissions(fd, *mode));
  s.out.output.close();
}

std::optional<unsigned> member_dos_attributes(const EngineState& s) {
  if (member_unix_permissions(s)) return std::nullopt;
  constexpr unsigned archive_only = 0x20;  // what every file the engine creates has already
  const MemberInfo* m = s.member.current_member;
  const unsigned attributes = (m != nullptr ? m->file_attributes : archive_only) & 0x7F;
  // Setting them again would be a query by name per file for nothing.
  if (attributes == archive_only) return std::nullopt;
  return attributes;
}

void apply_dos_attributes(EngineState& s) {
  if (const auto attributes = member_dos_attributes(s))
    report_attribute_error(sys::set_dos_attributes(s.member.member_name.data(), *attributes));
}

std::int64_t dos_date_time_seconds(unsigned date, unsigned time) {
  // Cumulative days before each month of a common year.
  static constexpr int days_before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int y = static_cast<int>(date >> 9) + 10;  // years since 1970
  int m = static_cast<int>((date >> 5) & 0x0F) - 1;
  const int d = static_cast<int>(date & 0x1F) - 1;
  // A month field of 0 or above 12 is out of range; clamp it rather than read
  // outside the table (such dates come only from damaged headers).
  if (m < 0) m = 0;
  if (m > 11) m = 11;
  std::int64_t days = 365LL * y + days_before_month[m] + (y + 1969) / 4 - 492;
  const int year = 1970 + y;
  if (m > 1 && year % 4 == 0 && year != 2100) ++days;
  if (year > 2100) --days;  // the division above counted 2100 as a leap year
  const unsigned hours = time >> 11;
  const unsigned minutes = (time >> 5) & 0x3F;
  const unsigned seconds = 2 * (time & 0x1F);
  return (days + d) * 86400 + hours * 3600 + minutes * 60 + seconds;
}

std::int64_t dos_time_to_seconds(unsigned date, unsigned time) {
  return dos_date_time_seconds(date, time) + sys::time_zone_extra_bias_seconds();
}
