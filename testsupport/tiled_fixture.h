#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Tiled files as Tiled itself saves them, built field by field so that a test can change or
// drop any one of them.

// 84 x 78 cells.
inline constexpr std::size_t kTiledCellCount = 6552;

// An orthogonal map of 84 x 78 cells of tile_size pixels with one tile layer "cells" holding
// numbers as an array, and the external tileset "tiles.tsj" from number 1.
[[nodiscard]] nlohmann::json tiled_map_fixture(int tile_size,
                                               const std::vector<std::uint32_t>& numbers);

// A tileset of 16 columns and 64 tiles of tile_size pixels over the image "tiles.bmp".
[[nodiscard]] nlohmann::json tiled_tileset_fixture(int tile_size);

// The numbers as Tiled's uncompressed Base64 layer data: little-endian 32-bit words.
[[nodiscard]] std::string tiled_base64(const std::vector<std::uint32_t>& numbers);

// Writes the value as JSON text; throws std::runtime_error when that fails.
void write_json_file(const std::filesystem::path& path, const nlohmann::json& value);

// Reads a JSON file; throws when it cannot be read or parsed.
[[nodiscard]] nlohmann::json read_json_file(const std::filesystem::path& path);

// Where the Tiled reader takes files from in a test: the host's files, read whole, a missing one
// refused with "error: open '<path>'" as mapedit refuses it.
[[nodiscard]] std::function<int(const std::string& path, std::string& text)> host_text_source();
