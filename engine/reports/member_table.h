// The installer's member table: what the "-v" listing of the install archive
// recorded, read by the installation worker to plan the installation, check
// its room and drive the progress bar.
//
// One entry per listed member, in archive order, however many the archive
// holds: the name whole, as the listing prints it, and the uncompressed size
// in 64 bits. A program that never reads the table (the command-line
// `unpak`) switches the recording off, so that a listing costs no memory that
// grows with the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MemberTable {
  std::vector<std::string> member_names;    // the listed members' names, in archive order
  std::vector<std::uint64_t> member_sizes;  // uncompressed bytes, same index
  std::uint32_t archive_total_size = 0;     // sum of the listed sizes; kept when the totals are not printed
  bool recording = true;                    // whether listings record their members here

  [[nodiscard]] unsigned member_count() const { return static_cast<unsigned>(member_names.size()); }
};

// The program's one table, written by the listing (list_members).
extern MemberTable member_table;

// Starts a listing: no entries recorded yet (archive_total_size is kept).
void member_table_begin(MemberTable& table);

// Records one listed member (nothing when the recording is off).
void member_table_record(MemberTable& table, const char* name, std::uint64_t size);
