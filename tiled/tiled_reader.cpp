/*
 * Turns a Tiled JSON map into one tile index per cell and refuses maps that the cell table cannot
 * express. read_tiled_map runs the steps in order: parse the text, check the map's fields, find
 * the tile layer, extract its raw numbers, check the tilesets, then match numbers to tilesets. A
 * step that fails has already had its message printed, so its caller just passes the error on. The
 * last step indexes the numbers without a bounds check and relies on the earlier steps for their
 * count and for first numbers of at least 1.
 */
#include "tiled/tiled_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "edition/cell_codes.h"
#include "platform/memory_exhausted.h"
#include "tiled/tiled_error.h"
#include "tiled/tiled_writer.h"

namespace {

using nlohmann::json;

// 84 * 78 = 6552. The messages below spell these sizes out as text, so a change of the constants
// has to be made there too.
constexpr std::size_t kCellCount = static_cast<std::size_t>(kMapColumns * kMapRows);

// The high bits of a tile number that flip or rotate the tile; the rest is the number.
constexpr std::uint32_t kTileFlagBits = 0xF0000000u;

// One tileset as a map uses it.
struct TilesetUse {
  // At least 1 once read_tilesets has stored it, which leaves 0 free to mean "no tileset found" in
  // cell_tiles.
  std::int64_t first_number = 0;
};

// Line and column (from 1) of the character at 1-based byte position `byte`.
void text_position(std::string_view text, std::size_t byte, int& line, int& column) {
  line = 1;
  // Counts the bytes passed on the current line, so a multi-byte UTF-8 character advances the
  // column by more than one.
  column = 0;
  const std::size_t end = std::min(byte, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  if (byte > text.size()) ++column;  // the end of the text itself
}

// Reads and parses a JSON file. Returns 0, or -1 after a message.
int read_json_file(const std::string& path, const TextFileSource& source, json& value) {
  std::string text;
  if (source(path, text) < 0) return kTiledError;
  try {
    // parse_error has to be caught before json::exception, its base class, or the byte position
    // would be lost.
    value = json::parse(text);
  } catch (const json::parse_error& error) {
    int line = 0;
    int column = 0;
    text_position(text, error.byte, line, column);
    std::printf("error: '%s' is not JSON: line %d, column %d\n", path.c_str(), line, column);
    return kTiledError;
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kTiledError;
  } catch (const json::exception&) {
    // Reached for library errors without a position, such as the out_of_range thrown for a number
    // too large for a double (1e999).
    std::printf("error: '%s' is not JSON\n", path.c_str());
    return kTiledError;
  }
  return 0;
}

// Gives null both for an absent key and for a value that is not an object, so callers can probe an
// entry of unknown type. The pointer refers into object and is valid only while that lives
// unchanged.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Empty when the key is absent, is not an integer (84.0 counts as floating point) or does not fit
// in 64 signed bits.
std::optional<std::int64_t> integer(const json& object, const char* key) {
  const json* value = member(object, key);
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    // The parser stores non-negative literals as unsigned. Without this test 9223372036854775808
    // would turn negative in the cast.
    if (number > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  return value->get<std::int64_t>();
}

std::optional<std::string> text_of(const json& object, const char* key) {
  const json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Returns the error code so that a caller can report and leave in one statement; find_tile_layer
// drops it because it answers with a pointer.
int missing(const std::string& path, const char* key) {
  std::printf("error: '%s' has no valid '%s'\n", path.c_str(), key);
  return kTiledError;
}

// Everything up to and including the last directory separator of path.
std::string folder_of(const std::string& path) {
#ifdef _WIN32
  const std::size_t end = path.find_last_of("\\/");
#else
  const std::size_t end = path.find_last_of('/');
#endif
  // Keeps the separator so that a name can be appended directly: "maps/a.tmj" gives "maps/", and a
  // bare "a.tmj" gives nothing, which leaves the name relative to the working directory.
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// Where a file that a map names lies: Tiled stores a path relative to the map's folder, or an
// absolute one when there is none.
std::string beside(const std::string& map_path, const std::string& name) {
#ifdef _WIN32
  // A colon in second place marks a drive, as in "C:\maps"; a leading slash or backslash counts as
  // absolute too.
  const bool absolute =
      (name.size() > 1 && name[1] == ':') || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
#else
  const bool absolute = !name.empty() && name[0] == '/';
#endif
  return absolute ? name : folder_of(map_path) + name;
}

// A tileset's own fields: 16 columns of the edition's tile size, no margin and no spacing.
int check_tileset(const json& tileset, const std::string& name, const std::string& map_path,
                  int tile_size) {
  const auto columns = integer(tileset, "columns");
  const auto width = integer(tileset, "tilewidth");
  const auto height = integer(tileset, "tileheight");
  const std::int64_t margin = integer(tileset, "margin").value_or(0);
  const std::int64_t spacing = integer(tileset, "spacing").value_or(0);
  // An empty optional differs from any number, so absent columns or tile sizes are refused here,
  // while an absent margin or spacing has already become 0.
  if (columns != kTilesetColumns || width != tile_size || height != tile_size || margin != 0 ||
      spacing != 0) {
    std::printf("error: tileset '%s' of '%s' is not 16 columns of %d x %d tiles\n", name.c_str(),
                map_path.c_str(), tile_size, tile_size);
    return kTiledError;
  }
  return 0;
}

// The map's tilesets, each checked, embedded ones in place and external ones read from their
// files beside the map.
int read_tilesets(const json& tiled_map, const std::string& path, int tile_size,
                  const TextFileSource& source, std::vector<TilesetUse>& uses) {
  const json* tilesets = member(tiled_map, "tilesets");
  if (tilesets == nullptr || !tilesets->is_array() || tilesets->empty()) {
    return missing(path, "tilesets");
  }
  for (const json& entry : *tilesets) {
    const auto first = integer(entry, "firstgid");
    // Number 0 means an empty cell, and cell_tiles takes a first number of 0 as no match, so
    // tilesets have to start at 1 or later.
    if (!first || *first < 1) return missing(path, "firstgid");
    // A "source" string makes the entry external: its fields then come from that file, but the
    // first number still comes from the map's entry.
    if (const auto tileset_source = text_of(entry, "source")) {
      const std::string tileset_path = beside(path, *tileset_source);
      json tileset;
      if (read_json_file(tileset_path, source, tileset) < 0) return kTiledError;
      if (check_tileset(tileset, tileset_path, path, tile_size) < 0) return kTiledError;
    } else {
      // An embedded tileset has no path of its own, so its name identifies it in the message.
      const std::string name = text_of(entry, "name").value_or("");
      if (check_tileset(entry, name, path, tile_size) < 0) return kTiledError;
    }
    // Stored in file order without sorting; cell_tiles searches the whole list for the best match.
    uses.push_back({*first});
  }
  return 0;
}

// The map's one tile layer, among layers of any kind at the top level.
const json* find_tile_layer(const json& tiled_map, const std::string& path) {
  const json* layers = member(tiled_map, "layers");
  if (layers == nullptr || !layers->is_array()) {
    missing(path, "layers");
    return nullptr;
  }
  const json* tile_layer = nullptr;
  int count = 0;
  for (const json& layer : *layers) {
    // An entry without a "type" string yields an empty optional, which is unequal to the literal
    // and so is skipped. The loop runs on after a match so that the message can give the full
    // count.
    if (text_of(layer, "type") != "tilelayer") continue;
    tile_layer = &layer;
    ++count;
  }
  if (count == 0) {
    std::printf("error: '%s' has no tile layer\n", path.c_str());
    return nullptr;
  }
  if (count > 1) {
    std::printf("error: '%s' has %d tile layers, not one\n", path.c_str(), count);
    return nullptr;
  }
  return tile_layer;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard Base64 with optional padding; white space is skipped. False on any other
// character or a dangling quarter.
bool decode_base64(std::string_view text, std::vector<std::uint8_t>& bytes) {
  std::uint32_t bits = 0;
  int bit_count = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = base64_value(c);
    if (value < 0 || padding > 0) return false;
    // bits collects six bits per character and bit_count tells how many low ones are still to be
    // written. For "AQID" the values 0, 16, 8, 3 give the bytes 1, 2, 3: after "AQI" ten bits are
    // pending, and 1032 >> 2 = 258 is cut to 2 by the cast to a byte.
    bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFFu;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
    }
  }
  // A last group of two or three characters leaves 4 or 2 spare bits, which are dropped; a single
  // character leaves 6, too few for a byte, and is refused.
  return bit_count < 6 && padding <= 2;
}

// The layer's tile numbers, from an array or from uncompressed Base64 (little-endian 32-bit
// numbers).
int layer_numbers(const json& layer, const std::string& path, std::vector<std::uint32_t>& numbers) {
  const std::string name = text_of(layer, "name").value_or("");
  const json* width = member(layer, "width");
  const json* height = member(layer, "height");
  if ((width != nullptr && *width != kMapColumns) || (height != nullptr && *height != kMapRows)) {
    std::printf("error: '%s' layer '%s' is not 84 x 78 cells\n", path.c_str(), name.c_str());
    return kTiledError;
  }
  const std::string compression = text_of(layer, "compression").value_or("");
  // Tested before the data is looked at, so that the user gets the advice on the setting and not a
  // complaint about the decoded size.
  if (!compression.empty()) {
    std::printf(
        "error: '%s' layer '%s' is compressed (%s): set Tile Layer Format to CSV in Tiled's "
        "Map Properties and save again\n",
        path.c_str(), name.c_str(), compression.c_str());
    return kTiledError;
  }
  const std::string encoding = text_of(layer, "encoding").value_or("csv");
  const json* data = member(layer, "data");
  if (data == nullptr) return missing(path, "data");
  if (encoding == "csv" && data->is_array()) {
    for (const json& number : *data) {
      // The unsigned test refuses text, fractions and negative numbers. Entries before the bad one
      // are already stored, so numbers.size() is its index.
      if (!number.is_number_unsigned() || number.get<std::uint64_t>() > UINT32_MAX) {
        std::printf("error: '%s' layer '%s' entry %lld is no tile number\n", path.c_str(),
                    name.c_str(), static_cast<long long>(numbers.size()));
        return kTiledError;
      }
      numbers.push_back(static_cast<std::uint32_t>(number.get<std::uint64_t>()));
    }
  } else if (encoding == "base64" && data->is_string()) {
    std::vector<std::uint8_t> bytes;
    if (!decode_base64(data->get_ref<const std::string&>(), bytes) || bytes.size() % 4 != 0) {
      std::printf("error: '%s' layer '%s' is not valid Base64\n", path.c_str(), name.c_str());
      return kTiledError;
    }
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      // Lowest byte first: 0x41, 0, 0, 0 gives 65. Each byte is widened before its shift, since a
      // plain byte promotes to int and 0x80 << 24 would not fit in one.
      numbers.push_back(static_cast<std::uint32_t>(bytes[i]) |
                        static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
                        static_cast<std::uint32_t>(bytes[i + 2]) << 16 |
                        static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    }
  } else {
    return missing(path, "data");
  }
  // cell_tiles reads exactly kCellCount entries by index, so a shorter list must not get past this
  // point.
  if (numbers.size() != kCellCount) {
    std::printf("error: '%s' layer '%s' holds %lld tile numbers, not 6552\n", path.c_str(),
                name.c_str(), static_cast<long long>(numbers.size()));
    return kTiledError;
  }
  return 0;
}

// The map's own fields: a finite orthogonal map of 84 x 78 cells at the edition's tile size.
int check_map_fields(const json& tiled_map, const std::string& path, int tile_size) {
  if (!tiled_map.is_object()) {
    std::printf("error: '%s' is not a Tiled map\n", path.c_str());
    return kTiledError;
  }
  const json* infinite = member(tiled_map, "infinite");
  const auto width = integer(tiled_map, "width");
  const auto height = integer(tiled_map, "height");
  if (!width) return missing(path, "width");
  if (!height) return missing(path, "height");
  // An absent "infinite" counts as finite. Infinite maps are refused because Tiled stores their
  // layers in chunks instead of one data block.
  if ((infinite != nullptr && *infinite == true) || *width != kMapColumns || *height != kMapRows) {
    std::printf("error: '%s' is not a map of 84 x 78 cells\n", path.c_str());
    return kTiledError;
  }
  const auto orientation = text_of(tiled_map, "orientation");
  if (!orientation) return missing(path, "orientation");
  if (*orientation != "orthogonal") {
    std::printf("error: '%s' is %s, not orthogonal\n", path.c_str(), orientation->c_str());
    return kTiledError;
  }
  const auto tile_width = integer(tiled_map, "tilewidth");
  const auto tile_height = integer(tiled_map, "tileheight");
  if (!tile_width) return missing(path, "tilewidth");
  if (!tile_height) return missing(path, "tileheight");
  if (*tile_width != tile_size || *tile_height != tile_size) {
    std::printf("error: '%s' has tiles of %lld x %lld pixels, not %d x %d\n", path.c_str(),
                static_cast<long long>(*tile_width), static_cast<long long>(*tile_height),
                tile_size, tile_size);
    return kTiledError;
  }
  return 0;
}

// Turns each tile number into a tile of its tileset that a cell code draws.
int cell_tiles(const std::vector<std::uint32_t>& numbers, const std::vector<TilesetUse>& uses,
               const std::string& path, const TiledMapRules& rules, CellTiles& tiles) {
  for (std::size_t cell = 0; cell < kCellCount; ++cell) {
    // Cells run row by row: cell 593 is x = 593 % 84 = 5, y = 593 / 84 = 7.
    const int x = static_cast<int>(cell % kMapColumns);
    const int y = static_cast<int>(cell / kMapColumns);
    const std::uint32_t number = numbers[cell];
    if (number == 0) {
      std::printf("error: '%s' [%s] cell (%d, %d) is empty\n", path.c_str(), rules.title, x, y);
      return kTiledError;
    }
    // Refused and not masked off, because the result holds a bare tile index and would lose the
    // orientation.
    if ((number & kTileFlagBits) != 0) {
      std::printf("error: '%s' [%s] cell (%d, %d) is flipped or rotated\n", path.c_str(),
                  rules.title, x, y);
      return kTiledError;
    }
    // A number belongs to the tileset with the highest first number not above it.
    std::int64_t first = 0;
    // With first numbers 1 and 65, number 68 picks 65 and becomes tile 3. The order of the list
    // does not matter.
    for (const TilesetUse& use : uses) {
      if (use.first_number <= number && use.first_number > first) first = use.first_number;
    }
    const std::int64_t tile = first == 0 ? -1 : static_cast<std::int64_t>(number) - first;
    // The range test comes first so that code_for_tile is asked about tiles 0 to 63 alone; it also
    // makes the later cast to a byte lossless. When no tileset matched, tile is -1 and the message
    // shows the raw number.
    if (tile < 0 || tile >= kTilesetTiles ||
        code_for_tile(*rules.cell_to_tile, static_cast<int>(tile)) < 0) {
      std::printf("error: '%s' [%s] cell (%d, %d) has tile %lld, which no cell code draws\n",
                  path.c_str(), rules.title, x, y,
                  static_cast<long long>(tile < 0 ? number : tile));
      return kTiledError;
    }
    tiles[cell] = static_cast<std::uint8_t>(tile);
  }
  return 0;
}

}  // namespace

// rules.cell_to_tile must be set, as cell_tiles dereferences it. tiles is written cell by cell in
// the last step, so a refused cell leaves the ones before it already overwritten.
int read_tiled_map(const std::string& path, const TiledMapRules& rules,
                   const TextFileSource& source, CellTiles& tiles) {
  try {
    json tiled_map;
    if (read_json_file(path, source, tiled_map) < 0) return kTiledError;
    if (check_map_fields(tiled_map, path, rules.tile_size) < 0) return kTiledError;
    // Points into tiled_map, which therefore has to stay alive and unchanged until the numbers are
    // copied out.
    const json* layer = find_tile_layer(tiled_map, path);
    if (layer == nullptr) return kTiledError;
    std::vector<std::uint32_t> numbers;
    if (layer_numbers(*layer, path, numbers) < 0) return kTiledError;
    std::vector<TilesetUse> uses;
    if (read_tilesets(tiled_map, path, rules.tile_size, source, uses) < 0) return kTiledError;
    return cell_tiles(numbers, uses, path, rules, tiles);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kTiledError;
  } catch (const json::exception&) {
    std::printf("error: '%s' is not a Tiled map\n", path.c_str());
    return kTiledError;
  }
}
