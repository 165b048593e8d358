/*
 * Turns the argument list into MapeditSettings in one pass from left to right. Arguments that
 * don't start with a dash go to take_positional, which fills the command and then the folder; the
 * others are matched against the option names, and two of those take the next argument as their
 * value. The first error met ends the pass with its message, so settings may be partly filled when
 * the result is negative. What can only be known at the end, a missing command or folder, is
 * checked after the loop.
 */
#include "mapedit/command_line.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "mapedit/mapedit_error.h"

namespace {

bool is(const char* argument, const char* name) {
  // Matches the whole text and its case, so neither "Export" nor "--data=d" passes for a known
  // word.
  return std::strcmp(argument, name) == 0;
}

// Takes the next positional argument: the command word first, then FOLDER. 0, or -1 after a
// message.
int take_positional(const char* argument, bool& have_command, MapeditSettings& settings) {
  if (!have_command) {
    if (is(argument, "export")) {
      settings.action = MapeditAction::kExport;
    } else if (is(argument, "import")) {
      settings.action = MapeditAction::kImport;
    } else {
      std::printf("error: unknown command '%s'\n", argument);
      return kMapeditError;
    }
    // From here on a word is the folder, even "import" in "export import".
    have_command = true;
    return 0;
  }
  // No folder has an empty name: the empty argument is refused like a second folder.
  if (settings.folder != nullptr || argument[0] == '\0') {
    std::printf("error: illegal parameter '%s'\n", argument);
    return kMapeditError;
  }
  settings.folder = argument;
  return 0;
}

}  // namespace

void print_mapedit_usage() {
  std::printf("usage: %s export|import [options] FOLDER\n", "mapedit");
  std::printf("option:\n");
  std::printf("        -d|--disk DISK-IMG       the continents of this orvane disk\n");
  std::printf("                                read '%s' if not specified\n", kDefaultDiskImage);
  std::printf("           --data DATA-PATH     the continents of MAP.BIN in DATA-PATH instead\n");
  std::printf("           --overwrite          overwrite files without asking\n");
  std::printf("        -?|--help               print usage\n");
  std::printf("\n");
  std::printf("export: write the four continents as Tiled maps into FOLDER\n");
  std::printf("import: write the Tiled maps of FOLDER back into MAP.BIN, and a repainted\n");
  std::printf("        tiles.bmp into the game's tiles\n");
}

int parse_command_line(std::span<const char* const> arguments, MapeditSettings& settings) {
  bool have_command = false;
  // The settings can't tell this: disk_image_path holds the default image's name even without the
  // option.
  bool disk_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char* argument = arguments[i];
    if (argument[0] != '-') {
      if (take_positional(argument, have_command, settings) < 0) return kMapeditError;
    } else if (is(argument, "-?") || is(argument, "--help")) {
      // Help ends the run through the error result too, so nothing after it is read.
      print_mapedit_usage();
      return kMapeditError;
    } else if (is(argument, "-d") || is(argument, "--disk")) {
      if (i + 1 == arguments.size()) {
        std::printf("error: no disk image filename\n");
        return kMapeditError;
      }
      settings.disk_image_path = arguments[++i];  // taken as it is, never as an option
      disk_given = true;
    } else if (is(argument, "--data")) {
      if (i + 1 == arguments.size()) {
        std::printf("error: no data path\n");
        return kMapeditError;
      }
      settings.data_path = arguments[++i];  // taken as it is, never as an option
    } else if (is(argument, "--overwrite")) {
      settings.overwrite = 1;
    } else {
      std::printf("error: unknown option '%s'\n", argument);
      return kMapeditError;
    }
    // The maps belong to one edition.
    if (disk_given && settings.data_path != nullptr) {
      // Tested after every argument, so the clash is reported before any later argument is looked
      // at: "--data d --disk a.fdi -?" gives this error and not the usage text.
      std::printf("error: both a disk image and a data path given\n");
      return kMapeditError;
    }
  }
  if (!have_command) {
    std::printf("error: no command: export or import\n");
    return kMapeditError;
  }
  if (settings.folder == nullptr) {
    std::printf("error: no folder\n");
    return kMapeditError;
  }
  return 0;
}
