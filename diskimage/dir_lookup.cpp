/*
 * Finds directory entries of a FAT-style disk image by 8.3 name and decodes their fields.
 * make_short_name turns a name into a padded 11-byte key, and find_dir_entry then searches either
 * the fixed root area or a cluster chain. Both searches hand sectors to search_sector, which draws
 * on one shared budget of entries. walk_dir_path repeats this per path component, feeding the
 * cluster and size of the entry it found into the next search. Found entries are views into the
 * image's own bytes, not copies.
 */
#include "diskimage/dir_lookup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diskimage/disk_image.h"
#include "diskimage/image_memory_exhausted.h"

namespace {

// A name whose first byte is 0xE5 is stored with 0x05, since 0xE5 marks a deleted entry.
constexpr unsigned char kDeletedMark = 0xE5;
constexpr char kStoredE5 = 0x05;

// Ten characters and the terminating zero; the year cannot exceed 1980 + 127 = 2107, so it stays
// at four digits.
constexpr std::size_t kDateTextSize = 11;
constexpr std::size_t kTimeTextSize = 9;

// Read-only, hidden, system, volume label, directory, archive: bits 0 to 5.
constexpr char kAttributeLetters[] = "rhsvda";
// sizeof counts the terminating zero too: six letters give 7, just what format_dir_attributes
// writes.
constexpr std::size_t kAttributeTextSize = sizeof kAttributeLetters;

// Assembled byte by byte, low byte first, so neither host byte order nor alignment matters: 0x34
// 0x12 gives 0x1234.
std::uint32_t load_le16(const std::uint8_t* pos) {
  return static_cast<std::uint32_t>(pos[0]) | static_cast<std::uint32_t>(pos[1]) << 8;
}

std::uint32_t load_le32(const std::uint8_t* pos) {
  return load_le16(pos) | load_le16(pos + 2) << 16;
}

// Folds ASCII letters alone and ignores the locale; bytes from 0x80 up and punctuation pass
// through unchanged.
char fold_case(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Padding spaces take part in the comparison, so a key made from "MAP.BI" does not match a stored
// "MAP.BIN".
bool name_matches(std::span<const std::uint8_t> entry, const ShortNameKey& key, int ignore_case) {
  for (std::size_t i = 0; i < kShortNameLength; ++i) {
    const char stored = static_cast<char>(entry[kDirEntryNameOffset + i]);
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
  for (std::size_t pos = 0; pos + kDirEntrySize <= bytes.size() && budget > 0;
       pos += kDirEntrySize) {
    // The budget is a reference, so the count carries on from one sector to the next.
    --budget;
    const DirEntry entry = bytes.subspan(pos).first<kDirEntrySize>();
    if (name_matches(entry, key, ignore_case)) return entry;
  }
  return std::nullopt;
}

std::optional<DirEntry> search_root(DiskImage& image, std::int32_t budget, const ShortNameKey& key,
                                    int ignore_case) {
  // The root directory is a fixed run of sectors; a larger budget never reaches past it.
  budget = std::min(budget, image.root_dir_entries);
  for (std::int32_t sector = image.root_dir_start; budget > 0; ++sector) {
    // An empty span would leave the budget untouched, and the loop would run on with nothing to
    // stop it.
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
    // A link that passes this test still has to get past the first_sector check on the next round.
    if (cluster < 2 || cluster > kLastChainLink) return std::nullopt;
  }
  return std::nullopt;
}

// Relies on the zero at the end of the key, since the key is printed as a C string with its
// padding.
void print_debug_line(const ShortNameKey& key, DirEntry entry) {
  char date[kDateTextSize];
  char time[kTimeTextSize];
  char attributes[kAttributeTextSize];
  format_dir_date(date, entry);
  format_dir_time(time, entry);
  format_dir_attributes(attributes, entry);
  // The size is unsigned: widened so that a huge size never shows as negative.
  std::printf("DEBUG: %s %10.1lld %s %s %s %04X\n", key.data(),
              static_cast<long long>(dir_entry_size(entry)), date, time, attributes,
              static_cast<unsigned int>(dir_entry_cluster(entry)));
}

// The non-empty components of a "/"-separated path: leading, trailing and doubled
// separators yield none.
std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  // With start equal to the size, find yields npos and nothing is added; start then becomes size +
  // 1 and the loop ends. "//GAME//DATA/" gives GAME and DATA.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

}  // namespace

std::int32_t dir_entry_cluster(DirEntry entry) {
  // Widened from 16 unsigned bits, so the result lies between 0 and 65535 and is never negative.
  return static_cast<std::int32_t>(load_le16(entry.data() + kDirEntryClusterOffset));
}

std::uint32_t dir_entry_size(DirEntry entry) {
  return load_le32(entry.data() + kDirEntrySizeOffset);
}

int make_short_name(ShortNameKey& key, const char* name) {
  const char* cursor = name != nullptr ? name : "";
  std::size_t pos = 0;
  while (pos < kShortNameBaseLength && *cursor != '\0' && *cursor != '.')
    key[pos++] = *cursor++;
  while (pos < kShortNameBaseLength)
    key[pos++] = ' ';
  if (*cursor == '.') {
    ++cursor;
    // A further dot in the extension is an ordinary character.
    while (pos < kShortNameLength && *cursor != '\0')
      key[pos++] = *cursor++;
  }
  while (pos < kShortNameLength)
    key[pos++] = ' ';
  key[kShortNameLength] = '\0';
  // The cast is needed where char is signed: there the byte 0xE5 reads as -27 and would never
  // equal 229.
  if (static_cast<unsigned char>(key[0]) == kDeletedMark) key[0] = kStoredE5;
  return *cursor == '\0' ? 0 : kDiskImageError;
}

std::optional<DirEntry> find_dir_entry(DiskImage& image, std::int32_t start_cluster,
                                       std::int32_t budget, const ShortNameKey& key,
                                       int ignore_case) {
  if (budget <= 0) return std::nullopt;
  if (start_cluster < 2) return search_root(image, budget, key, ignore_case);
  return search_chain(image, start_cluster, budget, key, ignore_case);
}

std::optional<DirEntry> find_root_file(DiskImage& image, const char* name, int ignore_case) {
  ShortNameKey key{};
  if (make_short_name(key, name) < 0) {
    std::printf("illegal filename '%s'\n", name);
    return std::nullopt;
  }
  // Any start cluster below 2 names the root directory.
  std::optional<DirEntry> entry =
      find_dir_entry(image, 0, image.root_dir_entries, key, ignore_case);
  if (!entry) std::printf("can't find '%s'\n", name);
  return entry;
}

std::int64_t image_file_size(DiskImage& image, const char* name, int ignore_case) {
  const std::optional<DirEntry> entry = find_root_file(image, name, ignore_case);
  if (!entry) return kDiskImageError;
  // Widening from unsigned keeps sizes above 2 GiB positive, so they cannot be mistaken for the
  // negative error value.
  return dir_entry_size(*entry);
}

int walk_dir_path(DiskImage& image, const char* path, std::int32_t& cluster, std::int32_t& budget,
                  int ignore_case) {
  // Set ahead of the null check and the split, so a path without components leaves the caller with
  // the root.
  cluster = 0;
  budget = image.root_dir_entries;
  if (path == nullptr) return 0;

  std::vector<std::string> components;
  try {
    components = split_path(path);
  } catch (const std::bad_alloc&) {
    print_image_memory_exhausted();
    return kDiskImageError;
  }

  for (const std::string& component : components) {
    ShortNameKey key{};
    if (make_short_name(key, component.c_str()) < 0) {
      std::printf("illegal filename '%s'\n", path);
      return kDiskImageError;
    }
    const std::optional<DirEntry> entry = find_dir_entry(image, cluster, budget, key, ignore_case);
    if (!entry) {
      std::printf("can't find '%s'\n", path);
      return kDiskImageError;
    }
    // Both outputs change before the directory test below, so a walk that ends on a file leaves
    // that file's cluster and budget behind.
    cluster = dir_entry_cluster(*entry);
    // Whole entries only: 1024 bytes give 32, and 100 give 3. Even 0xFFFFFFFF gives 0x7FFFFFF,
    // which fits the signed type. A size of 0 makes the next search find nothing.
    budget = static_cast<std::int32_t>(dir_entry_size(*entry) / kDirEntrySize);
    print_debug_line(key, *entry);
    if (((*entry)[kDirEntryAttributesOffset] & kAttributeDirectory) == 0) {
      std::printf("'%s' is not directory\n", component.c_str());
      return kDiskImageError;
    }
  }
  return 0;
}

void format_dir_date(char* text, DirEntry entry) {
  // The fields are printed unchecked: a month of 0 or 13 shows as it is stored.
  const std::uint32_t date = load_le16(entry.data() + kDirEntryDateOffset);
  // Seven bits of year, four of month, five of day: 0x14B1 splits into 10, 5 and 17, giving
  // 1990-05-17.
  std::snprintf(text, kDateTextSize, "%04u-%02u-%02u", (date >> 9) % 128 + 1980, (date >> 5) % 16,
                date % 32);
}

void format_dir_time(char* text, DirEntry entry) {
  const std::uint32_t time = load_le16(entry.data() + kDirEntryTimeOffset);
  // Seconds are stored halved: 0x6DAF splits into 13, 45 and 15, giving 13:45:30. The largest
  // value, 31, prints as 62 and still fits two digits.
  std::snprintf(text, kTimeTextSize, "%02u:%02u:%02u", (time >> 11) % 32, (time >> 5) % 64,
                time % 32 * 2);
}

void format_dir_attributes(char* text, DirEntry entry) {
  const std::uint8_t attributes = entry[kDirEntryAttributesOffset];
  for (int bit = 0; bit < 6; ++bit) {
    // Bits 6 and 7 are not looked at: 0x21 gives "r----a" and 0xFF gives "rhsvda".
    text[bit] = (attributes >> bit & 1) != 0 ? kAttributeLetters[bit] : '-';
  }
  text[6] = '\0';
}
