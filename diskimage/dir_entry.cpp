/*
 * Assembles little-endian directory entry fields byte by byte, so host byte order and alignment do
 * not matter.
 */
#include "diskimage/dir_lookup.h"

#include <cstdint>

namespace {

constexpr std::size_t kFirstClusterOffset = 26;
constexpr std::size_t kSizeOffset = 28;

}  // namespace

std::uint32_t load_le16(const std::uint8_t* pos) {
  return static_cast<std::uint32_t>(pos[0]) | static_cast<std::uint32_t>(pos[1]) << 8;
}

std::uint32_t load_le32(const std::uint8_t* pos) {
  // The low half comes first: bytes 00 02 01 00 give 0x10200.
  return load_le16(pos) | load_le16(pos + 2) << 16;
}

std::int32_t dir_entry_cluster(DirEntry entry) {
  return static_cast<std::int32_t>(load_le16(entry.data() + kFirstClusterOffset));
}

std::uint32_t dir_entry_size(DirEntry entry) {
  return load_le32(entry.data() + kSizeOffset);
}
