#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "container/container_file.h"
#include "diskimage/disk_image.h"
#include "edition/edition.h"
#include "maprender/map_data.h"

// MAP.BIN of one edition, as found in the game data and written back there: into the data
// directory, or along its own cluster chain inside the disk image.
struct GameMap {
  GameEdition edition = GameEdition::kPc98;
  // The file as it stands: from the disk image exactly 13104 bytes; from a data directory the
  // whole file, whose bytes past the first 13104 are kept as they are.
  std::vector<std::uint8_t> file;
  DiskImage image;          // the PC-98 edition: the image holding MAP.BIN, open
  ContainerFile container;  // and its file as its container holds the volume
  std::string path;         // DATA-PATH/MAP.BIN or the disk image's path; from bytes the name given
};

// Reads MAP.BIN of the edition, from host files or from bytes. A MAP.BIN in the disk image must
// be 13104 bytes; one in a data directory at least that. Returns 0, or -1 after messages.
[[nodiscard]] int load_game_map(const EditionFiles& files, GameMap& game_map);
[[nodiscard]] int load_game_map(const EditionBytes& data, GameMap& game_map);

// Checks, before any map is read, that MAP.BIN can go back where it came from: a data directory
// or a disk image in any container can take it, unless the image says it is write-protected
// ("error: '<path>' is write-protected (its <KIND> header says so)"), which only the tool that
// set the flag should clear. Returns 0, or -1 after a message.
[[nodiscard]] int check_write_back(const GameMap& game_map);

// The four continent maps of the file, unpacked. Returns 0, or -1 after a message.
[[nodiscard]] int unpack_game_map(const GameMap& game_map, MapData& maps);

// Packs the four maps into the file and, for the disk image, writes them along MAP.BIN's
// cluster chain into the image in memory and puts the changed sectors back into the image
// file in memory, in its own container. Returns 0, or -1 after messages ("error: write disk
// image '<path>/MAP.BIN'" after the line of a sector that cannot be written).
[[nodiscard]] int store_game_map(GameMap& game_map, const MapData& maps);

// What goes back where MAP.BIN came from after store_game_map: the data directory's MAP.BIN,
// or the whole disk image file in its own container.
[[nodiscard]] std::span<const std::uint8_t> game_map_file(const GameMap& game_map);

// Saves game_map_file on the host over the file it came from, never half-written: a data
// directory's MAP.BIN through a temporary file beside it ("error: '<path>' is read-only",
// "error: open '<path>'", "error: write '<path>'"), the disk image with save_image_bytes
// ("error: write disk image '<path>'" after its line). A read-only file is never replaced. Asks
// nothing. Returns 0, or -1 after messages.
[[nodiscard]] int save_game_map(const GameMap& game_map);
