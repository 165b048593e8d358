#include "diskimage/dir_path.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"
#include "diskimage/root_file.h"

namespace {

constexpr int kFailed = -1;
constexpr std::size_t kAttributesOffset = 11;
constexpr std::size_t kEntrySize = 32;

void print_debug_line(const ShortNameKey& key, DirEntry entry) {
  char date[11];
  char time[9];
  char attributes[7];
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
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

}  // namespace

std::int64_t image_file_size(DiskImage& image, const char* name, int ignore_case) {
  const std::optional<DirEntry> entry = find_root_file(image, name, ignore_case);
  if (!entry) return kFailed;
  return dir_entry_size(*entry);
}

int walk_dir_path(DiskImage& image, const char* path, std::int32_t& cluster, std::int32_t& budget,
                  int ignore_case) {
  cluster = 0;
  budget = image.root_dir_entries;
  if (path == nullptr) return 0;

  std::vector<std::string> components;
  try {
    components = split_path(path);
  } catch (const std::bad_alloc&) {
    std::puts("memory exhausted!");
    return kFailed;
  }

  for (const std::string& component : components) {
    ShortNameKey key{};
    if (make_short_name(key, component.c_str()) < 0) {
      std::printf("illegal filename '%s'\n", path);
      return kFailed;
    }
    const std::optional<DirEntry> entry = find_dir_entry(image, cluster, budget, key, ignore_case);
    if (!entry) {
      std::printf("can't find '%s'\n", path);
      return kFailed;
    }
    cluster = dir_entry_cluster(*entry);
    budget = static_cast<std::int32_t>(dir_entry_size(*entry) / kEntrySize);
    print_debug_line(key, *entry);
    if (((*entry)[kAttributesOffset] & kAttributeDirectory) == 0) {
      std::printf("'%s' is not directory\n", component.c_str());
      return kFailed;
    }
  }
  return 0;
}
