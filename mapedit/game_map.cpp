/*
 * Loads MAP.BIN into a GameMap and writes it back, either as a plain file of a data directory or
 * as a file inside a floppy image. A non-null data_path selects the directory in loading, checking
 * and saving alike, so all three need the same settings. Loading records the host path that later
 * messages and the save use; for an image it also keeps the opened image, which the save changes
 * and writes out again.
 */
#include "mapedit/game_map.h"

#include <cstdio>
#include <new>
#include <span>
#include <string_view>

#include "container/floppy_container.h"
#include "diskimage/dir_lookup.h"
#include "diskimage/image_file.h"
#include "mapedit/host_files.h"
#include "mapedit/mapedit_error.h"
#include "maprender/map_data.h"
#include "maprender/map_writer.h"
#include "platform/host_fs.h"

namespace {

constexpr const char* kMapFileName = "MAP.BIN";

// A data directory's MAP.BIN far longer than the game's is no MAP.BIN.
constexpr std::size_t kMaxDirectoryMapBytes = std::size_t{16} << 20;

// Accepts a file longer than the maps, up to the limit, and keeps all of it, so that saving writes
// the extra bytes back too.
int load_from_directory(const char* data_path, GameMap& game_map) {
  std::string bytes;
  try {
    game_map.path = data_file_path(data_path, kMapFileName);
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return kMapeditError;
  }
  // read_text_file has already named the file and the cause; this line adds what the file was
  // needed for.
  if (read_text_file(game_map.path, kMaxDirectoryMapBytes, bytes) < 0) {
    std::printf("error: read map data\n");
    return kMapeditError;
  }
  // A shorter file would leave map cells without bytes. Nothing was printed for it yet, so both
  // lines are printed here.
  if (bytes.size() < static_cast<std::size_t>(kMapDataBytes)) {
    std::printf("error: read '%s'\n", game_map.path.c_str());
    std::printf("error: read map data\n");
    return kMapeditError;
  }
  try {
    game_map.file.assign(bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return kMapeditError;
  }
  return 0;
}

int load_from_image(const char* image_path, GameMap& game_map) {
  try {
    game_map.path = image_path;
    // The buffer gets its full size first because read_image_file is handed it as the place for
    // the file's bytes.
    game_map.file.assign(static_cast<std::size_t>(kMapDataBytes), 0);
  } catch (const std::bad_alloc&) {
    std::printf("error: memory exhausted!\n");
    return kMapeditError;
  }
  if (open_game_image(game_map.image, image_path) < 0) return kMapeditError;
  const std::int64_t size = image_file_size(game_map.image, kMapFileName, 1);
  if (size < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, kMapFileName);
    return kMapeditError;
  }
  // Written back in place, the file must be exactly the maps: no cluster is ever added.
  if (size != kMapDataBytes) {
    std::printf("error: '%s/%s' is %lld bytes, not 13104\n", image_path, kMapFileName,
                static_cast<long long>(size));
    return kMapeditError;
  }
  if (read_image_file(game_map.image, kMapFileName, game_map.file, 1) < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, kMapFileName);
    return kMapeditError;
  }
  return 0;
}

}  // namespace

int open_game_image(DiskImage& image, const char* path) {
  if (open_floppy_image(image, path) < 0) {
    std::printf("error: read disk image '%s'\n", path);
    return kMapeditError;
  }
  return 0;
}

// On failure game_map may be partly filled, for instance with the path alone, and is not to be
// used.
int load_game_map(const MapeditSettings& settings, GameMap& game_map) {
  if (settings.data_path != nullptr) return load_from_directory(settings.data_path, game_map);
  return load_from_image(settings.disk_image_path, game_map);
}

// Needs a loaded game_map when the maps come from an image, since the answer depends on that
// image's container. A data directory passes without a look at the image.
int check_write_back(const MapeditSettings& settings, const GameMap& game_map) {
  if (settings.data_path != nullptr || can_save_disk_image(game_map.image)) return 0;
  std::printf("error: '%s' is a %s image, which can't be written back: convert it to FDI or raw\n",
              game_map.path.c_str(), container_name(game_map.image.container));
  return kMapeditError;
}

int save_game_map(const MapeditSettings& settings, GameMap& game_map, std::istream& answers) {
  const char* path = game_map.path.c_str();
  if (settings.data_path != nullptr) {
    const std::string_view contents(reinterpret_cast<const char*>(game_map.file.data()),
                                    game_map.file.size());
    return save_user_file(path, contents, settings.overwrite, answers);
  }
  const std::span<const std::uint8_t> maps(game_map.file.data(),
                                           static_cast<std::size_t>(kMapDataBytes));
  // Changes only the image held in memory. The image on the host is replaced further down, once
  // may_replace has agreed, so after a no the two differ.
  if (write_image_file(game_map.image, kMapFileName, maps, 1) < 0) {
    std::printf("error: write disk image '%s/%s'\n", path, kMapFileName);
    return kMapeditError;
  }
  // A no and a failed save end in the same message; the order matters, as the save must not start
  // before the answer.
  if (may_replace(path, settings.overwrite, answers) == 0 ||
      save_disk_image(game_map.image, path) < 0) {
    std::printf("error: write disk image '%s'\n", path);
    return kMapeditError;
  }
  return 0;
}
