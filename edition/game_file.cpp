/*
 * Loads one game file into a GameFile record, replaces its bytes in memory and saves the result on
 * the host. The edition set at load time decides the route of the later calls: kDos works on the
 * whole host file held in the record, while kPc98 keeps the disk image and its container open
 * there and goes through them. Both load overloads, from host files and from bytes, end in the
 * same size checks. A load must succeed before the other calls, and a store changes memory alone,
 * so the host file stays as it was until save_game_file.
 */
#include "edition/game_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>

#include "container/floppy_container.h"
#include "diskimage/dir_lookup.h"
#include "diskimage/image_file.h"
#include "edition/edition_error.h"
#include "edition/ega_tiles.h"
#include "edition/egc_tiles.h"
#include "platform/host_fs.h"
#include "platform/memory_exhausted.h"
#include "platform/safe_save.h"

namespace {

// A data directory's file far longer than the game's is not the game's.
constexpr std::size_t kMaxDirectoryFileBytes = std::size_t{16} << 20;

// The comparison is exact, letter case included; the callers here treat a name that fails it as a
// tile file.
bool is_map_file(const char* name) {
  return std::strcmp(name, kMapFileName) == 0;
}

// The map tool's last line after a data directory's file could not be read.
void print_read_failed(const char* name) {
  std::printf(is_map_file(name) ? "error: read map data\n" : "error: read shapes\n");
}

// Takes a data directory's whole file, which must hold the game's bytes.
int take_directory_file(std::span<const std::uint8_t> bytes, GameFile& game_file) {
  // Only a short file is refused: for EGATILES.BIN 6655 bytes fail, while 6700 pass and are all
  // kept, the last 44 included. The path must be set by now, as the message prints it.
  if (bytes.size() < game_file_bytes(game_file.name)) {
    std::printf("error: read '%s'\n", game_file.path.c_str());
    print_read_failed(game_file.name);
    return kEditionError;
  }
  try {
    game_file.file.assign(bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  return 0;
}

// Sets the path first, since the messages below and a later save_game_file use it, then reads the
// whole file and leaves the size check to take_directory_file.
int load_from_directory(const char* data_path, GameFile& game_file) {
  std::string bytes;
  try {
    game_file.path = data_file_path(data_path, game_file.name);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  const char* path = game_file.path.c_str();
  switch (read_host_file(path, kMaxDirectoryFileBytes, bytes)) {
    case HostReadResult::kRead:
      break;
    case HostReadResult::kOpenFailed:
      std::printf("error: open '%s'\n", path);
      print_read_failed(game_file.name);
      return kEditionError;
    // A file over kMaxDirectoryFileBytes is reported just like one that could not be read.
    case HostReadResult::kReadFailed:
    case HostReadResult::kTooLong:
      std::printf("error: read '%s'\n", path);
      print_read_failed(game_file.name);
      return kEditionError;
    case HostReadResult::kNoMemory:
      print_memory_exhausted();
      print_read_failed(game_file.name);
      return kEditionError;
  }
  return take_directory_file(std::span<const std::uint8_t>(
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                             game_file);
}

// Reads the file name out of the opened image, which must hold exactly the game's bytes.
int read_from_image(DiskImage& image, const char* image_path, const char* name,
                    std::vector<std::uint8_t>& bytes) {
  const std::size_t wanted = game_file_bytes(name);
  try {
    // The vector gets its full size before the read, because read_image_file fills a span and
    // cannot grow it. The old contents are gone even if a later step fails.
    bytes.assign(wanted, 0);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  // The size is asked for separately because a file shorter than the buffer is read with no more
  // than a warning, so a successful read would not prove the length.
  const std::int64_t size = image_file_size(image, name, 1);
  if (size < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, name);
    return kEditionError;
  }
  // Written back in place, the file must be exactly the game's: no cluster is ever added.
  if (size != static_cast<std::int64_t>(wanted)) {
    std::printf("error: '%s/%s' is %lld bytes, not %zu\n", image_path, name,
                static_cast<long long>(size), wanted);
    return kEditionError;
  }
  if (read_image_file(image, name, bytes, 1) < 0) {
    std::printf("error: read disk image '%s/%s'\n", image_path, name);
    return kEditionError;
  }
  return 0;
}

// Names the record after the image, opens it with open and reads the file out of it.
template <typename Open>
int load_from_image(const char* image_name, GameFile& game_file, Open open) {
  try {
    game_file.path = image_name;
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  // Image and container are opened into the record itself and stay there, so that
  // read_file_beside, store_game_file and written_game_file can go on using them.
  if (open(game_file.image, game_file.container) < 0) {
    std::printf("error: read disk image '%s'\n", image_name);
    return kEditionError;
  }
  return read_from_image(game_file.image, image_name, game_file.name, game_file.file);
}

}  // namespace

// Whatever is neither tile file's name gets the size of MAP.BIN, an unknown name included.
std::size_t game_file_bytes(const char* name) {
  if (std::strcmp(name, kEgcFileName) == 0) return kEgcFileBytes;
  if (std::strcmp(name, kEgaFileName) == 0) return static_cast<std::size_t>(kEgaTileFileBytes);
  return static_cast<std::size_t>(kMapDataBytes);
}

int load_game_file(const EditionFiles& files, const char* name, GameFile& game_file) {
  game_file.edition = files.edition;
  // Only the pointer is kept, so the name's characters must outlive the record; a string literal
  // or one of the name constants does.
  game_file.name = name;
  if (files.edition == GameEdition::kDos) return load_from_directory(files.data_path, game_file);
  const char* image_path = files.disk_image_path;
  return load_from_image(image_path, game_file,
                         [image_path](DiskImage& image, ContainerFile& container) {
                           return open_floppy_image(image, container, image_path);
                         });
}

int load_game_file(const EditionBytes& data, const char* name, GameFile& game_file) {
  game_file.edition = data.edition;
  game_file.name = name;
  if (data.edition == GameEdition::kDos) {
    const bool map = is_map_file(name);
    try {
      game_file.path = map ? data.map_file_name : data.tiles_file_name;
    } catch (const std::bad_alloc&) {
      print_memory_exhausted();
      return kEditionError;
    }
    // Bytes from memory pass the same size check as a host file, and any name but MAP.BIN takes
    // the tile file's bytes.
    return take_directory_file(map ? data.map_file : data.tiles_file, game_file);
  }
  const std::span<const std::uint8_t> image_file = data.disk_image;
  const char* image_name = data.disk_image_name.c_str();
  return load_from_image(image_name, game_file,
                         [image_file, image_name](DiskImage& image, ContainerFile& container) {
                           return open_floppy_image(image, container, image_file, image_name);
                         });
}

// Needs a record loaded from the disk image, since it reads through the image held there. The
// record's own file stays as it was as long as bytes is a different vector.
int read_file_beside(GameFile& game_file, const char* name, std::vector<std::uint8_t>& bytes) {
  return read_from_image(game_file.image, game_file.path.c_str(), name, bytes);
}

int check_write_back(const GameFile& game_file) {
  // The edition is tested first because loading from a data directory opens no container whose
  // flag could be asked.
  if (game_file.edition == GameEdition::kDos || !game_file.container.contents.write_protected) {
    return 0;
  }
  std::printf("error: '%s' is write-protected (its %s header says so)\n", game_file.path.c_str(),
              container_name(game_file.image.container));
  return kEditionError;
}

int store_game_file(GameFile& game_file, const char* name, std::span<const std::uint8_t> bytes) {
  // The name is not looked at on this path. The copy is clamped to the shorter length, so the file
  // never grows: 6656 bytes stored over 6700 leave the last 44 alone.
  if (game_file.edition == GameEdition::kDos) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), game_file.file.size()),
                game_file.file.begin());
    return 0;
  }
  // The record's copy follows only when its own file is stored; a file beside it goes to the image
  // alone. The copy comes before the write, so after a failed write it already holds the new
  // bytes.
  if (std::strcmp(name, game_file.name) == 0) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), game_file.file.size()),
                game_file.file.begin());
  }
  const char* path = game_file.path.c_str();
  // The volume is changed first, then its changed sectors go back into the container. If the first
  // call fails, the second is not made.
  if (write_image_file(game_file.image, name, bytes, 1) < 0 ||
      write_back_floppy_image(game_file.container, game_file.image, path) < 0) {
    std::printf("error: write disk image '%s/%s'\n", path, name);
    return kEditionError;
  }
  return 0;
}

// The span borrows its bytes instead of copying them, so it must not be used after the record is
// gone or loaded again.
std::span<const std::uint8_t> written_game_file(const GameFile& game_file) {
  if (game_file.edition == GameEdition::kDos) return game_file.file;
  return container_file_bytes(game_file.container, game_file.image);
}

int save_game_file(const GameFile& game_file) {
  const char* path = game_file.path.c_str();
  if (game_file.edition == GameEdition::kPc98) {
    if (save_image_bytes(written_game_file(game_file), path) < 0) {
      std::printf("error: write disk image '%s'\n", path);
      return kEditionError;
    }
    return 0;
  }
  const std::span<const std::uint8_t> contents = game_file.file;
  const SaveResult result = save_file(path, [contents](std::ostream& out) {
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
    // The stream's state after the write is the callback's answer: false once the write has
    // failed.
    return static_cast<bool>(out);
  });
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

std::string game_file_title(const GameFile& game_file) {
  if (game_file.edition == GameEdition::kPc98) {
    // For example, MAP.BIN in 'game.fdi'. The name is made a std::string first because two
    // character pointers cannot be joined with +.
    return std::string(game_file.name) + " in '" + game_file.path + "'";
  }
  return "'" + game_file.path + "'";
}
