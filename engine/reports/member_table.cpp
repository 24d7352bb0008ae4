// The installer's member table (see member_table.h).
#include "engine/reports/member_table.h"

MemberTable member_table;

// archive_total_size is left alone, so a quiet listing keeps the earlier total.
void member_table_begin(MemberTable& table) {
  table.member_names.clear();
  table.member_sizes.clear();
}

void member_table_record(MemberTable& table, const char* name, std::uint64_t size) {
  // With recording off, neither vector grows.
  if (!table.recording) return;
  table.member_names.emplace_back(name);
  table.member_sizes.push_back(size);
}
