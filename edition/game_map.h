#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "diskimage/disk_image.h"
#include "mapedit/command_line.h"

// MAP.BIN of one edition, as found in the game data and written back there.
struct GameMap {
  // The file as it stands: from the disk image exactly 13104 bytes; from a data directory the
  // whole file, whose bytes past the first 13104 are kept as they are.
  std::vector<std::uint8_t> file;
  DiskImage image;   // the disk edition: the image holding MAP.BIN, open
  std::string path;  // DATA-PATH/MAP.BIN, or the disk image's path
};

// Opens the disk image at path. Returns 0, or -1 after messages, the record closed.
[[nodiscard]] int open_game_image(DiskImage& image, const char* path);

// Reads MAP.BIN of the edition the settings name. A MAP.BIN in the disk image must be 13104
// bytes; one in a data directory at least that. Returns 0, or -1 after messages.
[[nodiscard]] int load_game_map(const MapeditSettings& settings, GameMap& game_map);

// Checks, before any map is read, that MAP.BIN can go back where it came from: a data directory
// or an FDI or raw image can take it; the containers flattened when opened (D88, NFD, ...)
// cannot. Returns 0, or -1 after a message.
[[nodiscard]] int check_write_back(const MapeditSettings& settings, const GameMap& game_map);

// Writes game_map.file back where it came from, after the overwrite question unless
// settings.overwrite is set: a data directory's MAP.BIN through a temporary file beside it; in
// the disk image the first 13104 bytes along MAP.BIN's cluster chain, then the whole image.
// Returns 0, or -1 after messages.
[[nodiscard]] int save_game_map(const MapeditSettings& settings, GameMap& game_map,
                                std::istream& answers);
