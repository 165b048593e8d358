#include <cstddef>

#include "diskimage/dir_lookup.h"

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kNameLength = 11;
// A name whose first byte is 0xE5 is stored with 0x05, since 0xE5 marks a deleted entry.
constexpr unsigned char kDeletedMark = 0xE5;
constexpr char kStoredE5 = 0x05;

}  // namespace

int make_short_name(ShortNameKey& key, const char* name) {
  const char* cursor = name != nullptr ? name : "";
  std::size_t pos = 0;
  while (pos < kBaseLength && *cursor != '\0' && *cursor != '.')
    key[pos++] = *cursor++;
  while (pos < kBaseLength)
    key[pos++] = ' ';
  if (*cursor == '.') {
    ++cursor;
    // A further dot in the extension is an ordinary character.
    while (pos < kNameLength && *cursor != '\0')
      key[pos++] = *cursor++;
  }
  while (pos < kNameLength)
    key[pos++] = ' ';
  key[kNameLength] = '\0';
  if (static_cast<unsigned char>(key[0]) == kDeletedMark) key[0] = kStoredE5;
  return *cursor == '\0' ? 0 : -1;
}
