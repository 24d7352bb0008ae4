// The space check before an installation (see space_check.h).
#include "installer/imisc/space_check.h"

#include <cstdio>
#include <map>

namespace {

// Totals for one volume: its space as first queried, the cluster-rounded bytes of all demands on
// it, and the index of the earliest demand that landed on it.
struct VolumeTally {
  sys::VolumeSpace space;
  std::uint64_t needed = 0;
  std::size_t first_demand = 0;  // keeps the report in the order of the files
};

// Rounds up to whole clusters: 1 byte on 4096-byte clusters takes 4096, 4097 takes 8192, and 0
// takes 0. A cluster size of zero counts as 1 so the division is defined.
std::uint64_t whole_clusters(std::uint64_t bytes, std::uint64_t cluster) {
  if (cluster == 0) cluster = 1;
  return (bytes + cluster - 1) / cluster * cluster;
}

}  // namespace

SpaceCheck check_space(const std::vector<SpaceDemand>& demands, VolumeQuery query) {
  SpaceCheck check;
  // Keyed by the directory text exactly as given: two spellings of one directory are queried
  // twice, but their space.key puts both on one tally.
  std::map<std::string, sys::VolumeSpace> by_directory;  // one query per directory
  std::map<std::string, VolumeTally> by_volume;
  for (std::size_t i = 0; i < demands.size(); ++i) {
    const SpaceDemand& demand = demands[i];
    auto known = by_directory.find(demand.directory);
    if (known == by_directory.end()) {
      sys::VolumeSpace space;
      int error = 0;
      // The first failing query ends the check at once; no later demand is looked at.
      if (!query(demand.directory.c_str(), space, error)) {
        check.verdict = SpaceVerdict::unknown_volume;
        check.volume = demand.directory;
        check.error = error;
        return check;
      }
      known = by_directory.emplace(demand.directory, space).first;
    }
    const sys::VolumeSpace& space = known->second;
    // The tally is created only by the first demand on a volume; later demands only add to
    // `needed`.
    auto [tally, added] = by_volume.try_emplace(space.key);
    if (added) {
      tally->second.space = space;
      tally->second.first_demand = i;
    }
    tally->second.needed += whole_clusters(demand.bytes, space.cluster_bytes);
  }
  const VolumeTally* short_one = nullptr;
  // The map iterates in key order, not demand order, so the short volume with the smallest
  // first_demand is picked explicitly.
  for (const auto& [key, tally] : by_volume)
    if (tally.needed > tally.space.free_bytes &&
        (short_one == nullptr || tally.first_demand < short_one->first_demand))
      short_one = &tally;
  if (short_one != nullptr) {
    check.verdict = SpaceVerdict::short_of_space;
    check.volume = short_one->space.name;
    check.needed = short_one->needed;
    check.free = short_one->space.free_bytes;
  }
  return check;
}

std::string size_text(std::uint64_t bytes) {
  char text[64];
  constexpr std::uint64_t kb = 1024;
  if (bytes < kb) {
    // Below 1024 the exact count is shown.
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 10 * kb * kb) {
    // From 1 KB to under 10 MB the count is in KB, rounded up: 1025 bytes gives "2 KB" and
    // 10485759 gives "10240 KB".
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + kb - 1) / kb));
  } else if (bytes < kb * kb * kb) {
    // From 10 MB to under 1 GB it shows one decimal: 10485760 gives "10.0 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / static_cast<double>(kb * kb));
  } else {
    std::snprintf(text, sizeof text, "%.1f GB",
                  static_cast<double>(bytes) / static_cast<double>(kb * kb * kb));
  }
  return text;
}
