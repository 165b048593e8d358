#include "shapesheet/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

bool is(const char* argument, const char* name) {
  return std::strcmp(argument, name) == 0;
}

// True when the name ends in ".png" in any letter case.
bool has_png_suffix(std::string_view name) {
  constexpr std::string_view kSuffix = ".png";
  if (name.size() < kSuffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - kSuffix.size());
  return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

void print_shapesheet_usage() {
  std::printf("usage: %s [export] [options] OUTPUT-BMP\n", "shapesheet");
  std::printf("       %s import [options] SHEET-BMP\n", "shapesheet");
  std::printf("option:\n");
  std::printf("        -d|--disk|--orvane-disk DISK-IMG\n");
  std::printf("                                take the EGC tiles (32 x 32) of this orvane disk\n");
  std::printf("                                read '%s' if not specified\n", kDefaultDiskImage);
  std::printf("           --data DATA-PATH     take the EGA tiles (16 x 16) of EGATILES.BIN\n");
  std::printf("                                in DATA-PATH instead\n");
  std::printf("           --overwrite          overwrite the output file, or on import the\n");
  std::printf("                                tile file, without asking\n");
  std::printf("           --nearest            import: take other colours to the nearest of\n");
  std::printf("                                the edition's 16\n");
  std::printf("        -?|--help               print usage\n");
  std::printf("\n");
  std::printf("export: write the tiles as a shape bitmap for the -s option of fdmosaic and\n");
  std::printf("        dirmosaic\n");
  std::printf("import: write a repainted sheet back into EGCTILES.BIN or EGATILES.BIN\n");
}

int parse_command_line(std::span<const char* const> arguments, ShapesheetSettings& settings) {
  bool disk_given = false;
  bool first_positional = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char* argument = arguments[i];
    if (argument[0] != '-' && first_positional &&
        (is(argument, "export") || is(argument, "import"))) {
      // A command word only in the first place: without one, the run exports as it always did.
      settings.action =
          is(argument, "import") ? ShapesheetAction::kImport : ShapesheetAction::kExport;
      first_positional = false;
    } else if (argument[0] != '-') {
      first_positional = false;
      // No file has an empty name: the empty argument is refused like a second output.
      if (settings.output_path != nullptr || argument[0] == '\0') {
        std::printf("error: illegal parameter '%s'\n", argument);
        return -1;
      }
      settings.output_path = argument;
    } else if (is(argument, "-?") || is(argument, "--help")) {
      print_shapesheet_usage();
      return -1;
    } else if (is(argument, "-d") || is(argument, "--disk") || is(argument, "--orvane-disk")) {
      if (i + 1 == arguments.size()) {
        std::printf("error: no disk image filename\n");
        return -1;
      }
      settings.disk_image_path = arguments[++i];  // taken as it is, never as an option
      disk_given = true;
    } else if (is(argument, "--data")) {
      if (i + 1 == arguments.size()) {
        std::printf("error: no data path\n");
        return -1;
      }
      settings.data_path = arguments[++i];  // taken as it is, never as an option
    } else if (is(argument, "--overwrite")) {
      settings.overwrite = 1;
    } else if (is(argument, "--nearest")) {
      settings.nearest = 1;
    } else {
      std::printf("error: unknown option '%s'\n", argument);
      return -1;
    }
    // One sheet holds the tiles of one edition.
    if (disk_given && settings.data_path != nullptr) {
      std::printf("error: both a disk image and a data path given\n");
      return -1;
    }
  }
  const bool import = settings.action == ShapesheetAction::kImport;
  if (settings.output_path == nullptr) {
    std::printf(import ? "error: no sheet bitmap filename\n"
                       : "error: no output bitmap filename\n");
    return -1;
  }
  if (!import && settings.nearest != 0) {
    std::printf("error: --nearest is for import only\n");
    return -1;
  }
  if (import) return 0;
  // A name ending in .png does not make a PNG file: say so before a viewer is misled by it.
  if (has_png_suffix(settings.output_path)) {
    std::printf("warning: '%s' is written as a BMP file, not a PNG file\n", settings.output_path);
  }
  return 0;
}
