// Zip64 records as pure parsers: the locator, the zip64 end record and the
// zip64 extended-information extra field, whose fields are present exactly
// for the classic header fields that hold their marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "engine/extra_field.h"
#include "engine/zip64_records.h"
#include "support/zip_writer.h"

namespace {

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string le(std::uint64_t v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

TEST(Zip64Locator, Fields) {
  const std::string locator = std::string("PK\x06\x07", 4) +
                              le(0, 4) +                        // disk of the zip64 end record
                              le(0x1'2345'6789ull, 8) +          // its offset, above 4 GiB
                              le(1, 4);                         // disk count
  Zip64Locator l;
  ASSERT_TRUE(zip64_parse_locator(bytes(locator), l));
  EXPECT_EQ(l.end_disk, 0u);
  EXPECT_EQ(l.end_offset, 0x1'2345'6789ull);
  EXPECT_EQ(l.disk_count, 1u);

  EXPECT_FALSE(zip64_parse_locator(bytes(locator.substr(0, 19)), l)) << "one byte short";
  std::string wrong = locator;
  wrong[3] = 6;
  EXPECT_FALSE(zip64_parse_locator(bytes(wrong), l)) << "end record signature where the locator belongs";
}

TEST(Zip64EndRecord, Fields) {
  const std::string record = std::string("PK\x06\x06", 4) +
                             le(44, 8) +                 // size of the rest
                             std::string("\x2D\x03\x2D\x00", 4) +  // made by 4.5 Unix, needs 4.5
                             le(0, 4) + le(0, 4) +       // this disk, directory's disk
                             le(70000, 8) +              // entries on this disk
                             le(70000, 8) +              // entries in all
                             le(0x4'0000'0010ull, 8) +   // directory size
                             le(0x1'0000'0000ull, 8);    // directory offset
  ASSERT_EQ(record.size(), 56u);
  Zip64EndRecord e;
  ASSERT_TRUE(zip64_parse_end_record(bytes(record), e));
  EXPECT_EQ(e.record_size, 44u);
  EXPECT_EQ(e.version_made, 45);
  EXPECT_EQ(e.host_made, 3);
  EXPECT_EQ(e.version_needed, 45);
  EXPECT_EQ(e.entries_this_disk, 70000u);
  EXPECT_EQ(e.entries_total, 70000u);
  EXPECT_EQ(e.dir_size, 0x4'0000'0010ull);
  EXPECT_EQ(e.dir_offset, 0x1'0000'0000ull);
  EXPECT_FALSE(zip64_parse_end_record(bytes(record.substr(0, 55)), e));
}

std::string zip64_block(const std::string& data) { return std::string("\x01\x00", 2) + le(data.size(), 2) + data; }

TEST(Zip64Extra, FieldsFollowTheMarkers) {
  const std::uint64_t u = 0x1'0000'0001ull, c = 0x1'0000'0002ull, o = 0x1'0000'0003ull;
  const std::string unix_block = std::string("UT\x05\x00\x03\x00\x00\x00\x00", 9);
  struct Case {
    const char* what;
    std::string extra;
    Zip64Wanted wanted;
    Zip64Extra result;
    Zip64Values values;  // expected; the classic values going in are 10, 20, 30, 1
  } cases[] = {
      {"nothing marked", zip64_block(le(u, 8)), {}, Zip64Extra::not_needed, {10, 20, 30, 1}},
      {"both sizes", zip64_block(le(u, 8) + le(c, 8)), {true, true, false, false}, Zip64Extra::read,
       {u, c, 30, 1}},
      {"compressed size only: it comes first", zip64_block(le(c, 8)), {false, true, false, false},
       Zip64Extra::read, {10, c, 30, 1}},
      {"offset only", zip64_block(le(o, 8)), {false, false, true, false}, Zip64Extra::read, {10, 20, o, 1}},
      {"all four", zip64_block(le(u, 8) + le(c, 8) + le(o, 8) + le(7, 4)), {true, true, true, true},
       Zip64Extra::read, {u, c, o, 7}},
      {"behind another block", unix_block + zip64_block(le(u, 8) + le(c, 8)), {true, true, false, false},
       Zip64Extra::read, {u, c, 30, 1}},
      {"block too short for the offset", zip64_block(le(u, 8)), {true, false, true, false},
       Zip64Extra::missing, {u, 20, 30, 1}},
      {"no zip64 block", unix_block, {true, false, false, false}, Zip64Extra::missing, {10, 20, 30, 1}},
      {"block size past the field", zip64_block(le(u, 8)).substr(0, 8), {true, false, false, false},
       Zip64Extra::missing, {10, 20, 30, 1}},
  };
  for (const Case& k : cases) {
    Zip64Values v{10, 20, 30, 1};
    EXPECT_EQ(zip64_read_extra(bytes(k.extra), k.wanted, v), k.result) << k.what;
    EXPECT_EQ(v.uncompressed_size, k.values.uncompressed_size) << k.what;
    EXPECT_EQ(v.compressed_size, k.values.compressed_size) << k.what;
    EXPECT_EQ(v.local_offset, k.values.local_offset) << k.what;
    EXPECT_EQ(v.disk_start, k.values.disk_start) << k.what;
  }
}

bool read_string_at(void* context, std::int64_t offset, std::uint8_t* buffer, unsigned count) {
  const std::string& file = *static_cast<const std::string*>(context);
  if (offset < 0 || static_cast<std::size_t>(offset) > file.size() || file.size() - static_cast<std::size_t>(offset) < count)
    return false;
  std::memcpy(buffer, file.data() + offset, count);
  return true;
}

// The records found from the classic end record's position: at the stated
// offset, in front of the locator when the stated one is off, none when the
// bytes in front of the end record only look like a locator.
TEST(Zip64FindRecords, WhereTheLocatorPoints) {
  zipw::Member m;
  m.name = "a";
  m.data = "data";
  struct Case {
    const char* what;
    std::string prefix;
    std::optional<std::uint64_t> stated;
    std::string extensible;
    bool found;
  } cases[] = {
      {"stated offset", "", std::nullopt, "", true},
      {"stated offset with extensible data", "", std::nullopt, "EXTENSIBLE", true},
      {"bytes in front: found before the locator", std::string(100, 'x'), std::nullopt, "", true},
      {"stated offset wrong", "", 3, "", true},
      {"stated offset past the locator", "", 1u << 30, "", true},
      {"stated offset wrong and extensible data", "", 3, "EXTENSIBLE", false},
  };
  for (const Case& c : cases) {
    zipw::Archive a;
    a.members.push_back(m);
    a.prefix = c.prefix;
    a.zip64_end = true;
    a.zip64_end_offset = c.stated;
    a.zip64_extensible_data = c.extensible;
    zipw::Layout layout;
    const std::string file = zipw::build(a, layout);
    Zip64Records r;
    ASSERT_EQ(zip64_find_records(static_cast<std::int64_t>(layout.end_record_offset), read_string_at,
                                 const_cast<std::string*>(&file), r),
              c.found)
        << c.what;
    if (!c.found) continue;
    EXPECT_EQ(r.record_offset, static_cast<std::int64_t>(layout.zip64_end_offset)) << c.what;
    EXPECT_EQ(r.locator_offset, static_cast<std::int64_t>(layout.zip64_locator_offset)) << c.what;
    EXPECT_EQ(r.record.entries_total, 1u) << c.what;
    EXPECT_EQ(r.record.dir_offset, layout.directory_offset - c.prefix.size()) << c.what;
  }

  // A classic archive whose last central header ends in a locator look-alike
  // (a name "PK\6\7" + 16 zero bytes): no record behind it.
  zipw::Archive a;
  m.name = std::string("PK\x06\x07", 4) + std::string(16, '\0');
  a.members.push_back(m);
  zipw::Layout layout;
  const std::string file = zipw::build(a, layout);
  Zip64Records r;
  EXPECT_FALSE(zip64_find_records(static_cast<std::int64_t>(layout.end_record_offset), read_string_at,
                                  const_cast<std::string*>(&file), r));
  EXPECT_FALSE(zip64_find_records(10, read_string_at, const_cast<std::string*>(&file), r)) << "file too short";
}

}  // namespace
