/*
 * Turns a name into a short-name key, then searches the root directory for it; a name that yields
 * no key is reported before the image is touched.
 */
#include "diskimage/root_file.h"

#include <cstdio>
#include <optional>

#include "diskimage/dir_lookup.h"
#include "diskimage/disk_image.h"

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
