#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"
#include "diskimage/sector_span.h"

namespace {

constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kNameLength = 11;

char fold_case(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool name_matches(std::span<const std::uint8_t> entry, const ShortNameKey& key, int ignore_case) {
  for (std::size_t i = 0; i < kNameLength; ++i) {
    const char stored = static_cast<char>(entry[i]);
    if (ignore_case != 0 ? fold_case(stored) != fold_case(key[i]) : stored != key[i]) {
      return false;
    }
  }
  return true;
}

// Compares the entries of one sector while the budget lasts; every entry examined costs one.
std::optional<DirEntry> search_sector(DiskImage& image, std::int32_t sector, std::int32_t& budget,
                                      const ShortNameKey& key, int ignore_case) {
  const std::span<std::uint8_t> bytes = sector_span(image, sector);
  for (std::size_t pos = 0; pos + kEntrySize <= bytes.size() && budget > 0; pos += kEntrySize) {
    --budget;
    const DirEntry entry = bytes.subspan(pos).first<kEntrySize>();
    if (name_matches(entry, key, ignore_case)) return entry;
  }
  return std::nullopt;
}

std::optional<DirEntry> search_root(DiskImage& image, std::int32_t budget, const ShortNameKey& key,
                                    int ignore_case) {
  // The root directory is a fixed run of sectors; a larger budget never reaches past it.
  budget = std::min(budget, image.root_dir_entries);
  for (std::int32_t sector = image.root_dir_start; budget > 0; ++sector) {
    if (sector_span(image, sector).empty()) break;
    if (auto entry = search_sector(image, sector, budget, key, ignore_case)) return entry;
  }
  return std::nullopt;
}

std::optional<DirEntry> search_chain(DiskImage& image, std::int32_t cluster, std::int32_t budget,
                                     const ShortNameKey& key, int ignore_case) {
  // A chain of distinct clusters is at most cluster_count long; a longer walk could only
  // revisit entries already compared, so a looping chain ends here too.
  for (std::int32_t visited = 0; budget > 0 && visited < image.cluster_count; ++visited) {
    const std::int32_t first_sector = cluster_to_sector(image, cluster);
    if (first_sector < 0) return std::nullopt;
    for (std::int32_t i = 0; i < image.sectors_per_cluster && budget > 0; ++i) {
      if (auto entry = search_sector(image, first_sector + i, budget, key, ignore_case)) {
        return entry;
      }
    }
    cluster = fat_entry(image, cluster);
    if (cluster < 2 || cluster > kLastChainLink) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DirEntry> find_dir_entry(DiskImage& image, std::int32_t start_cluster,
                                       std::int32_t budget, const ShortNameKey& key,
                                       int ignore_case) {
  if (budget <= 0) return std::nullopt;
  if (start_cluster < 2) return search_root(image, budget, key, ignore_case);
  return search_chain(image, start_cluster, budget, key, ignore_case);
}
