#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "container/container_file.h"
#include "diskimage/disk_image.h"
#include "edition/edition.h"

// One of the game's files that the tools write back, MAP.BIN or the edition's tile file, as
// found in the game data and put back there: a data directory's file through a temporary file
// and a rename, any bytes past the game's kept; a file in the disk image along its own cluster
// chain, in place, in the image's own container.
struct GameFile {
  GameEdition edition = GameEdition::kPc98;
  const char* name = kMapFileName;  // MAP.BIN, EGCTILES.BIN or EGATILES.BIN
  // The file as it stands: from the disk image exactly the game's bytes; from a data directory
  // the whole file, whose bytes past the game's are kept as they are.
  std::vector<std::uint8_t> file;
  DiskImage image;          // the PC-98 edition: the image holding the file, open
  ContainerFile container;  // and its file as its container holds the volume
  std::string path;         // DATA-PATH/NAME or the disk image's path; from bytes the name given
};

// The bytes of the game's file of that name: 13104 for MAP.BIN, 30720 for EGCTILES.BIN, 6656
// for EGATILES.BIN.
[[nodiscard]] std::size_t game_file_bytes(const char* name);

// Reads the game's file name (MAP.BIN, or the edition's tile file) from host files or from
// bytes (EditionBytes' map_file or tiles_file). In the disk image it must be exactly the
// game's size, since no cluster is ever added ("error: '<image>/<name>' is N bytes, not M"); in
// a data directory at least that, a failure ending with the map tools' line ("error: read map
// data", "error: read shapes"). Returns 0, or -1 after messages.
[[nodiscard]] int load_game_file(const EditionFiles& files, const char* name, GameFile& game_file);
[[nodiscard]] int load_game_file(const EditionBytes& data, const char* name, GameFile& game_file);

// Reads another file of the disk image that game_file holds open, which must be exactly the
// game's size as load_game_file requires, into bytes. Returns 0, or -1 after messages.
[[nodiscard]] int read_file_beside(GameFile& game_file, const char* name,
                                   std::vector<std::uint8_t>& bytes);

// Checks, before anything is read into it, that the file can go back where it came from: a
// data directory or a disk image in any container can take it, unless the image says it is
// write-protected ("error: '<path>' is write-protected (its <KIND> header says so)"), which
// only the tool that set the flag should clear. Returns 0, or -1 after a message.
[[nodiscard]] int check_write_back(const GameFile& game_file);

// Stores bytes as the file name: in a data directory over the start of the file, which must be
// game_file's own; in the disk image along name's cluster chain (game_file's own file or one
// beside it), the changed sectors put back into the image file in memory, in its own
// container. Returns 0, or -1 after messages ("error: write disk image '<path>/<name>'" after
// the line of a sector that cannot be written).
[[nodiscard]] int store_game_file(GameFile& game_file, const char* name,
                                  std::span<const std::uint8_t> bytes);

// What goes back where the file came from: the data directory's file, or the whole disk image
// file in its own container.
[[nodiscard]] std::span<const std::uint8_t> written_game_file(const GameFile& game_file);

// Saves written_game_file on the host over the file it came from, never half-written: a data
// directory's file through a temporary file beside it ("error: '<path>' is read-only", "error:
// open '<path>'", "error: write '<path>'"), the disk image with save_image_bytes ("error: write
// disk image '<path>'" after its line). A read-only file is never replaced. Asks nothing.
// Returns 0, or -1 after messages.
[[nodiscard]] int save_game_file(const GameFile& game_file);

// How the programs name the file in their questions and reports: "<NAME> in '<image>'" for a
// file in the disk image, "'<path>'" for a data directory's file.
[[nodiscard]] std::string game_file_title(const GameFile& game_file);
