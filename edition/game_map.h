#pragma once

#include <cstdint>
#include <span>

#include "edition/edition.h"
#include "edition/game_file.h"
#include "maprender/map_data.h"

// MAP.BIN of one edition, as found in the game data and written back there: into the data
// directory, or along its own cluster chain inside the disk image. From a data directory the
// whole file is held, whose bytes past the first 13104 are kept as they are.
using GameMap = GameFile;

// Reads MAP.BIN of the edition, from host files or from bytes. A MAP.BIN in the disk image must
// be 13104 bytes; one in a data directory at least that. Returns 0, or -1 after messages.
[[nodiscard]] int load_game_map(const EditionFiles& files, GameMap& game_map);
[[nodiscard]] int load_game_map(const EditionBytes& data, GameMap& game_map);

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
