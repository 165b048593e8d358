/*
 * Walks the arguments once from left to right, storing what it recognises in the settings and
 * stopping at the first argument that ends the run. Messages go to standard output. Settings
 * stored before such a stop stay changed.
 */
#include "dirmosaic/command_line.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "dirmosaic/dirmosaic_error.h"

namespace {

bool is(const char* argument, const char* name) {
  return std::strcmp(argument, name) == 0;
}

}  // namespace

void print_usage() {
  std::printf("usage: %s [options] [DATA-PATH]\n", "dirmosaic");
  std::printf("option:\n");
  std::printf("        -s|--shape SHAPES-BMP   read shape data from specified file\n");
  std::printf("           --overwrite          overwrite output files\n");
  std::printf("        -?|--help               print usage\n");
  std::printf("\n");
  std::printf("read map data from current directory if not specified\n");
}

int parse_command_line(std::span<const char* const> arguments, DirmosaicSettings& settings) {
  // One data path is allowed; a second one is an error, wherever the options stand between them.
  int positional_left = 1;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char* argument = arguments[i];
    if (argument[0] != '-') {
      // Anything not starting with '-' is the data directory, the empty argument included.
      if (positional_left == 0) {
        std::printf("error: illegal parameter '%s'\n", argument);
        return kDirmosaicError;
      }
      settings.data_path = argument;
      --positional_left;
    } else if (is(argument, "-?") || is(argument, "--help")) {
      print_usage();
      // Asking for help also returns the error value, so the caller does not go on to draw.
      return kDirmosaicError;
    } else if (is(argument, "-s") || is(argument, "--shape")) {
      if (i + 1 == arguments.size()) {
        std::printf("error: no shape bitmap filename\n");
        return kDirmosaicError;
      }
      // Stepping i past the value keeps the loop from reading it again as an argument. A repeated
      // option replaces the earlier value.
      settings.shape_path = arguments[++i];  // taken as it is, never as an option
    } else if (is(argument, "--overwrite")) {
      settings.overwrite = 1;
    } else {
      std::printf("error: unknown option '%s'\n", argument);
      return kDirmosaicError;
    }
  }
  return 0;
}
