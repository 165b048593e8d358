/*
 * Copies whole host files to and from byte vectors in binary mode, turning stream failures into
 * exceptions that name the path.
 */
#include "testsupport/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Buffered bytes may reach the disk only here, so the check comes after it; failure bits
  // persist, so that check also covers opening and writing.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
  if (file.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}
