/*
 * Carries the four continent maps between a stored MAP.BIN and the unpacked MapData. A load fills
 * the record with the packed bytes, from a data directory or an opened disk image; unpacking works
 * on a copy of them; a store packs maps back over the start of those bytes and, for an image, on
 * into its volume and container; a save then writes the result on the host. The load must have
 * succeeded first, because unpacking and storing copy kMapDataBytes from or to the record without
 * checking its size. Until the save, nothing on the host changes.
 */
#include "edition/game_map.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <ostream>

#include "container/floppy_container.h"
#include "diskimage/dir_lookup.h"
#include "diskimage/image_file.h"
#include "edition/edition_error.h"
#include "platform/host_fs.h"
#include "platform/memory_exhausted.h"
#include "platform/safe_save.h"

namespace {

// A data directory's MAP.BIN far longer than the game's is no MAP.BIN.
constexpr std::size_t kMaxDirectoryMapBytes = std::size_t{16} << 20;

// Takes a data directory's whole MAP.BIN, which must hold the maps.
int take_directory_file(std::span<const std::uint8_t> bytes, GameMap& game_map) {
  // A longer file is accepted and kept whole: of 13111 bytes the last 7 stay behind the maps and
  // are written out again by save_game_map.
  if (bytes.size() < static_cast<std::size_t>(kMapDataBytes)) {
    std::printf("error: read '%s'\n", game_map.path.c_str());
    std::printf("error: read map data\n");
    return kEditionError;
  }
  try {
    game_map.file.assign(bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  return 0;
}

// The path goes into the record before the read, because the messages here and in
// take_directory_file print it and save_game_map later writes to it.
int load_from_directory(const char* data_path, GameMap& game_map) {
  std::string bytes;
  try {
    game_map.path = data_file_path(data_path, kMapFileName);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  const char* path = game_map.path.c_str();
  switch (read_host_file(path, kMaxDirectoryMapBytes, bytes)) {
    case HostReadResult::kRead:
      break;
    case HostReadResult::kOpenFailed:
      std::printf("error: open '%s'\n", path);
      std::printf("error: read map data\n");
      return kEditionError;
    case HostReadResult::kReadFailed:
    // A file over kMaxDirectoryMapBytes gets the same two lines as a failed read.
    case HostReadResult::kTooLong:
      std::printf("error: read '%s'\n", path);
      std::printf("error: read map data\n");
      return kEditionError;
    case HostReadResult::kNoMemory:
      print_memory_exhausted();
      std::printf("error: read map data\n");
      return kEditionError;
  }
  return take_directory_file(std::span<const std::uint8_t>(
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                             game_map);
}

// Reads MAP.BIN out of the opened image, which must hold exactly the maps.
int read_from_image(GameMap& game_map) {
  const char* image_path = game_map.path.c_str();
  try {
    // Sized before the read, since read_image_file fills the vector as a span. A failure further
    // down leaves the record without its former bytes.
    game_map.file.assign(static_cast<std::size_t>(kMapDataBytes), 0);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  // The directory's size is checked before reading, as a MAP.BIN that is too short would otherwise
  // be read with just a warning and leave zeros at the end of the maps.
  const std::int64_t size = image_file_size(game_map.image, kMapFileName, 1);
  if (size < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, kMapFileName);
    return kEditionError;
  }
  // Written back in place, the file must be exactly the maps: no cluster is ever added.
  if (size != kMapDataBytes) {
    std::printf("error: '%s/%s' is %lld bytes, not 13104\n", image_path, kMapFileName,
                static_cast<long long>(size));
    return kEditionError;
  }
  if (read_image_file(game_map.image, kMapFileName, game_map.file, 1) < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, kMapFileName);
    return kEditionError;
  }
  return 0;
}

// Names the record after the image, opens it with open and reads MAP.BIN out of it.
template <typename Open>
int load_from_image(const char* image_name, GameMap& game_map, Open open) {
  try {
    game_map.path = image_name;
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  // The image and container are opened in place inside the record, because store_game_map and
  // game_map_file need them long after the load has returned.
  if (open(game_map.image, game_map.container) < 0) {
    std::printf("error: read disk image '%s'\n", image_name);
    return kEditionError;
  }
  return read_from_image(game_map);
}

}  // namespace

int load_game_map(const EditionFiles& files, GameMap& game_map) {
  // The record's name is not set here, so a fresh record keeps its default, kMapFileName.
  game_map.edition = files.edition;
  if (files.edition == GameEdition::kDos) return load_from_directory(files.data_path, game_map);
  const char* image_path = files.disk_image_path;
  return load_from_image(image_path, game_map,
                         [image_path](DiskImage& image, ContainerFile& container) {
                           return open_floppy_image(image, container, image_path);
                         });
}

int load_game_map(const EditionBytes& data, GameMap& game_map) {
  game_map.edition = data.edition;
  if (data.edition == GameEdition::kDos) {
    try {
      game_map.path = data.map_file_name;
    } catch (const std::bad_alloc&) {
      print_memory_exhausted();
      return kEditionError;
    }
    // Bytes from memory take the same size check as a host file; the name copied into the path
    // serves the messages and a later save.
    return take_directory_file(data.map_file, game_map);
  }
  const std::span<const std::uint8_t> image_file = data.disk_image;
  const char* image_name = data.disk_image_name.c_str();
  return load_from_image(image_name, game_map,
                         [image_file, image_name](DiskImage& image, ContainerFile& container) {
                           return open_floppy_image(image, container, image_file, image_name);
                         });
}

int check_write_back(const GameMap& game_map) {
  if (game_map.edition == GameEdition::kDos || !game_map.container.contents.write_protected) {
    return 0;
  }
  std::printf("error: '%s' is write-protected (its %s header says so)\n", game_map.path.c_str(),
              container_name(game_map.image.container));
  return kEditionError;
}

// Copies just the maps' bytes, leaving out those a data directory's file may have behind them, and
// unpacks them in place. The record stays packed, and maps is overwritten even when unpacking
// fails.
int unpack_game_map(const GameMap& game_map, MapData& maps) {
  std::copy_n(game_map.file.begin(), kMapDataBytes, maps.begin());
  return unpack_map_data(maps);
}

int store_game_map(GameMap& game_map, const MapData& maps) {
  // Packing happens in place, so it is done on a copy: the caller's maps stay unpacked, and if
  // packing fails the record has not been touched yet.
  MapData packed = maps;
  if (pack_map_data(packed) < 0) return kEditionError;
  // Only the start of the file is replaced; bytes past the maps stay. This comes before the image
  // is written, so after a refused write the record's file holds the new maps while the image does
  // not.
  std::copy(packed.begin(), packed.end(), game_map.file.begin());
  if (game_map.edition == GameEdition::kDos) return 0;
  const char* path = game_map.path.c_str();
  // The volume must take the new bytes before its changed sectors can go back into the container;
  // a failure in the first call skips the second.
  if (write_image_file(game_map.image, kMapFileName, packed, 1) < 0 ||
      write_back_floppy_image(game_map.container, game_map.image, path) < 0) {
    std::printf("error: write disk image '%s/%s'\n", path, kMapFileName);
    return kEditionError;
  }
  return 0;
}

// The result is a view, not a copy, so it must not outlive the record or a new load into it. For
// an image it is the whole container file, not MAP.BIN alone.
std::span<const std::uint8_t> game_map_file(const GameMap& game_map) {
  if (game_map.edition == GameEdition::kDos) return game_map.file;
  return container_file_bytes(game_map.container, game_map.image);
}

int save_game_map(const GameMap& game_map) {
  const char* path = game_map.path.c_str();
  if (game_map.edition == GameEdition::kPc98) {
    if (save_image_bytes(game_map_file(game_map), path) < 0) {
      std::printf("error: write disk image '%s'\n", path);
      return kEditionError;
    }
    return 0;
  }
  const std::span<const std::uint8_t> contents = game_map.file;
  const SaveResult result = save_file(path, [contents](std::ostream& out) {
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
    // Reports through the stream's state whether the write went through.
    return static_cast<bool>(out);
  });
  // Each failure has its own message; a result that matches none of the three counts as saved.
  if (result == SaveResult::kReadOnly) {
    std::printf("error: '%s' is read-only\n", path);
    return kEditionError;
  }
  if (result == SaveResult::kOpenFailed) {
    std::printf("error: open '%s'\n", path);
    return kEditionError;
  }
  if (result == SaveResult::kWriteFailed) {
    std::printf("error: write '%s'\n", path);
    return kEditionError;
  }
  return 0;
}
