/*
 * Builds Tiled map and tileset documents for tests, encodes cell numbers as base64 text, and moves
 * JSON to and from disk. The map fixture refers to its tileset as tiles.tsj, so a test that needs
 * both saves the tileset under that name beside the map.
 */
#include "testsupport/tiled_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// The numbers go into the layer as given, without a length check; a full layer takes 84 * 78 =
// 6552. As firstgid is 1, number 1 is the first tile of the tileset and 0 is an empty cell.
nlohmann::json tiled_map_fixture(int tile_size, const std::vector<std::uint32_t>& numbers) {
  nlohmann::json layer = {
      {"data", numbers},     {"height", 78},    {"id", 1},     {"name", "cells"}, {"opacity", 1},
      {"type", "tilelayer"}, {"visible", true}, {"width", 84}, {"x", 0},          {"y", 0}};
  return {{"compressionlevel", -1},
          {"height", 78},
          {"infinite", false},
          {"layers", nlohmann::json::array({layer})},
          {"nextlayerid", 2},
          {"nextobjectid", 1},
          {"orientation", "orthogonal"},
          {"renderorder", "right-down"},
          {"tiledversion", "1.8.2"},
          {"tileheight", tile_size},
          {"tilesets", nlohmann::json::array({{{"firstgid", 1}, {"source", "tiles.tsj"}}})},
          {"tilewidth", tile_size},
          {"type", "map"},
          {"version", "1.8"},
          {"width", 84}};
}

// The counts have to agree: 16 columns by 4 rows make the 64 tiles, and the image size follows
// from the same figures.
nlohmann::json tiled_tileset_fixture(int tile_size) {
  return {{"columns", 16},
          {"image", "tiles.bmp"},
          {"imageheight", 4 * tile_size},
          {"imagewidth", 16 * tile_size},
          {"margin", 0},
          {"name", "tiles"},
          {"spacing", 0},
          {"tilecount", 64},
          {"tiledversion", "1.8.2"},
          {"tileheight", tile_size},
          {"tilewidth", tile_size},
          {"type", "tileset"},
          {"version", "1.8"}};
}

std::string tiled_base64(const std::vector<std::uint32_t>& numbers) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t n : numbers) {
    // Each number becomes four bytes, lowest first, whatever the byte order of the host.
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(n >> shift));
  }
  std::string text;
  // Three bytes become four characters, and '=' stands in for missing bytes. The list {1} is 01 00
  // 00 00, so it gives "AQAA" and then "AA==".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                (left > 1 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0) |
                                (left > 2 ? bytes[i + 2] : 0u);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += left > 1 ? kAlphabet[group >> 6 & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

void write_json_file(const std::filesystem::path& path, const nlohmann::json& value) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << value.dump(1) << '\n';
  // Closing flushes the buffer, so a late write error shows in the stream state tested next.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

nlohmann::json read_json_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  // Malformed text makes parse throw its own exception rather than the runtime_error above.
  return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(file), {}));
}

// The returned function gives 0 on success and -1 when the file cannot be opened, in which case
// text keeps its old contents and the error goes to standard output.
std::function<int(const std::string& path, std::string& text)> host_text_source() {
  return [](const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
      std::printf("error: open '%s'\n", path.c_str());
      return -1;
    }
    text.assign(std::istreambuf_iterator<char>(file), {});
    return 0;
  };
}
