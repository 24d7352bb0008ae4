// Fuzz target: a whole archive through engine_run in test mode ("-t -qq"),
// on a fresh engine state per input, as the installer's runs use it.
//
// Besides "no crash, a defined result", the input is read a second time,
// independently and simply, to find the lies the engine must never let pass
// as success: central entries whose data ranges overlap or run past the end
// of the file (the engine must refuse them: result 2 or worse), a local
// header whose name differs from the central one, a local CRC that differs
// from the central one (never status 0), and a stored member whose stated
// uncompressed size is not its stored size (a warning at least). A second
// run extracts the archive (-j, into a scratch folder) and checks each file
// as the engine finishes it: it never holds more than the member's stated
// size. Half the inputs (by their last byte) are extracted as the setup
// program extracts, each member placed by the program (EngineHooks'
// placement): members alternate between two folders and every seventh is
// refused, and the calls must pair up, one member at a time, each
// member_finished naming the member placed before it. In half the inputs
// (by another bit) the program does not hear of the files, so the engine
// finishes new files on its writer thread; those files are not checked one
// by one, but the thread's hand-over and the taking of its outcomes run
// under the sanitizers. The independent reading only judges
// archives whose directory sits exactly where the end record says, so that
// the engine's offset corrections play no part.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/crc32.h"
#include "engine/engine_hooks.h"
#include "engine/engine_main.h"
#include "engine/engine_state.h"
#include "fuzz/fuzz_support.h"

namespace {

unsigned le16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8u);
}
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}

struct Entry {
  std::uint32_t local_offset, compressed_size, uncompressed_size, external_attr, crc;
  unsigned method, flags;
  std::string name;
};

// Names as the engine compares them: it may lower-case both (names from
// upper-case-only hosts), so only a difference beyond letter case counts.
bool names_differ(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return true;
  return false;
}

// The least result the engine may give for these bytes.
int least_result(const std::uint8_t* data, std::size_t size) {
  if (size < 22) return 0;
  std::size_t end = size - 22 + 1;
  bool found = false;
  while (end-- > 0 && size - end <= 22 + 65535)
    if (std::memcmp(data + end, "PK\5\6", 4) == 0) {
      found = true;
      break;
    }
  if (!found) return 0;
  const std::uint8_t* e = data + end;
  const unsigned count = le16(e + 10);
  const std::uint64_t dir_size = le32(e + 12), dir_offset = le32(e + 16);
  if (le16(e + 4) != 0 || le16(e + 6) != 0 || dir_offset + dir_size != end) return 0;

  std::vector<Entry> entries;
  std::size_t at = dir_offset;
  for (unsigned i = 0; i < count; ++i) {
    if (at + 46 > end || std::memcmp(data + at, "PK\1\2", 4) != 0) return 0;
    const std::uint8_t* c = data + at;
    const unsigned name_length = le16(c + 28), fields = name_length + le16(c + 30) + le16(c + 32);
    if (at + 46 + fields > end) return 0;
    entries.push_back({le32(c + 42), le32(c + 20), le32(c + 24), le32(c + 38), le32(c + 16), le16(c + 10),
                       le16(c + 8), std::string(reinterpret_cast<const char*>(c + 46), name_length)});
    at += 46 + fields;
  }

  int least = 0;
  // A range that starts inside the file and runs past its end.
  for (const Entry& en : entries)
    if (en.compressed_size != 0xFFFFFFFFu && en.local_offset < size &&
        std::uint64_t{en.local_offset} + 30 + en.compressed_size > size)
      return 2;
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      const std::uint64_t a = entries[i].local_offset, b = entries[j].local_offset;
      if (a < b + 30 + entries[j].compressed_size && b < a + 30 + entries[i].compressed_size) return 2;
    }
  for (const Entry& en : entries) {
    const std::size_t l = en.local_offset;
    if (l + 30 > size || std::memcmp(data + l, "PK\3\4", 4) != 0) continue;
    const unsigned name_length = le16(data + l + 26);
    if (l + 30 + name_length > size) continue;
    // A volume label's name loses a dot when read: compared as is, it could differ.
    const bool label = (en.external_attr & 8) != 0;
    if (!label &&
        names_differ(std::string(reinterpret_cast<const char*>(data + l + 30), name_length), en.name))
      least = 1;
    const bool descriptor = (en.flags & 8) != 0;
    if (!descriptor && (le16(data + l + 6) & 8) == 0 && le32(data + l + 14) != en.crc)
      least = std::max(least, 1);
    const bool same_compressed = descriptor || le32(data + l + 18) == en.compressed_size;
    // Compressed sizes the two headers state must agree. Not checked where a
    // zip64 marker stands in either local size (the local block then holds
    // both) or in the central one: those values are in blocks not read here.
    const std::uint32_t local_compressed = le32(data + l + 18);
    const bool local_marked = local_compressed == 0xFFFFFFFFu || le32(data + l + 22) == 0xFFFFFFFFu;
    const bool local_descriptor = (le16(data + l + 6) & 8) != 0;
    if (!label && !local_descriptor && !local_marked && en.compressed_size != 0xFFFFFFFFu &&
        local_compressed != en.compressed_size)
      least = 1;
    // A stored member's sizes must agree: when both headers say stored (the
    // data is decoded by the local header's method).
    const bool stored = en.method == 0 && le16(data + l + 8) == 0;
    if (stored && (en.flags & 1) == 0 && same_compressed && en.uncompressed_size != en.compressed_size)
      least = 1;
  }
  return least;
}

// Whether the file at `path` holds `written.size` bytes of CRC-32 `written.crc`.
bool file_holds(const char* path, const WrittenFile& written) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::uint32_t reg = 0xFFFFFFFFu;
  std::uint64_t size = 0;
  std::uint8_t block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0; size += n) reg = crc32_update(reg, block, n);
  std::fclose(f);
  return size == written.size && ~reg == written.crc;
}

// Each extracted file as the engine finishes it: never more than the size
// the member states. The file is removed at once. With `placing`, the
// members are placed here and the pairing of the calls is checked.
class SizeCheck final : public EngineHooks {
 public:
  SizeCheck(const EngineState& s, bool placing, bool hears, bool late, std::string folder)
      : s_(s), placing_(placing), hears_(hears), late_(late), folders_{folder + "/a", folder + "/b\\c"} {}
  bool hears_output_files() const override { return hears_; }
  bool hears_output_files_late() const override { return late_; }
  int ask_yes_no(HookText, HookText, const char*, int) override { return 0; }
  void member_output_done(const char* path, bool existed, bool complete, const WrittenFile* written) override {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Told late, the file may be an earlier member's: its size is not the
    // current member's to check.
    const MemberInfo* m = late_ ? nullptr : s_.member.current_member;
    // A file that was there and is left as it was (a failed replacement: an
    // earlier member's file, which a run that does not hear of its files
    // has not removed) is not this member's.
    const bool members_bytes = complete || !existed;
    if (!ec && m != nullptr && members_bytes && size > m->uncompressed_size) __builtin_trap();
    // What the engine says it wrote is what the file holds.
    if (written != nullptr && (!complete || !file_holds(path, *written))) __builtin_trap();
    std::filesystem::remove(path, ec);
  }
  bool places_members() const override { return placing_; }
  const char* place_member(const char* name, std::uint64_t) override {
    if (!placing_ || placed_) __builtin_trap();  // asked again before the last member finished
    placed_ = true;
    placed_name_ = name;
    ++count_;
    return count_ % 7 == 0 ? nullptr : folders_[count_ % 2].c_str();
  }
  bool member_finished(const char* name, std::uint64_t, EngineResult result) override {
    if (!placing_) __builtin_trap();
    if (placed_ && placed_name_ != name) __builtin_trap();  // another member than the one placed
    if (placed_ && count_ % 7 == 0 && result < format_error) __builtin_trap();  // refused, yet no error
    placed_ = false;
    return true;
  }

 private:
  const EngineState& s_;
  bool placing_;
  bool hears_;
  bool late_;
  std::string folders_[2];
  bool placed_ = false;
  std::string placed_name_;
  unsigned count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFile scratch("archive.zip");
  const std::string& path = scratch.path();
  if (!fuzz_support::write_file(path, data, size)) return 0;

  std::string program = "unpak", test = "-t", quiet = "-qq", archive = path;
  char* argv[] = {program.data(), test.data(), quiet.data(), archive.data(), nullptr};
  auto s = std::make_unique<EngineState>();
  const int result = engine_run(*s, 4, argv);
  if (result < 0 || result > 100) __builtin_trap();
  if (result < least_result(data, size)) __builtin_trap();

  static const fuzz_support::ScratchFile folder("out");
  std::error_code ec;
  std::filesystem::create_directory(folder.path(), ec);
  std::string junk = "-j", overwrite = "-o", into = "-d", out = folder.path();
  char* extract_argv[] = {program.data(), quiet.data(), junk.data(), overwrite.data(),
                          archive.data(), into.data(),  out.data(),  nullptr};
  auto e = std::make_unique<EngineState>();
  const std::uint8_t flags = size > 0 ? data[size - 1] : 0;
  SizeCheck check(*e, (flags & 1) != 0, (flags & 2) == 0, (flags & 4) != 0, out);
  e->hooks = &check;
  (void)engine_run(*e, 7, extract_argv);
  std::filesystem::remove_all(folder.path(), ec);
  return 0;
}
