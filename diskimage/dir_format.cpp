#include <cstdint>
#include <cstdio>

#include "diskimage/dir_lookup.h"
#include "diskimage/dir_path.h"

namespace {

constexpr std::size_t kAttributesOffset = 11;
constexpr std::size_t kTimeOffset = 22;
constexpr std::size_t kDateOffset = 24;
constexpr std::size_t kDateTextSize = 11;
constexpr std::size_t kTimeTextSize = 9;

// Read-only, hidden, system, volume label, directory, archive: bits 0 to 5.
constexpr char kAttributeLetters[] = "rhsvda";

}  // namespace

void format_dir_date(char* text, DirEntry entry) {
  // The fields are printed unchecked: a month of 0 or 13 shows as it is stored.
  const std::uint32_t date = load_le16(entry.data() + kDateOffset);
  std::snprintf(text, kDateTextSize, "%04u-%02u-%02u", (date >> 9) % 128 + 1980, (date >> 5) % 16,
                date % 32);
}

void format_dir_time(char* text, DirEntry entry) {
  const std::uint32_t time = load_le16(entry.data() + kTimeOffset);
  std::snprintf(text, kTimeTextSize, "%02u:%02u:%02u", (time >> 11) % 32, (time >> 5) % 64,
                time % 32 * 2);
}

void format_dir_attributes(char* text, DirEntry entry) {
  const std::uint8_t attributes = entry[kAttributesOffset];
  for (int bit = 0; bit < 6; ++bit) {
    text[bit] = (attributes >> bit & 1) != 0 ? kAttributeLetters[bit] : '-';
  }
  text[6] = '\0';
}
