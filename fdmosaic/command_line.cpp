/*
 * Reads the arguments from left to right in one pass and stops at the first one it refuses or at a
 * request for help. Settings are written as their options are met, so a later duplicate replaces
 * an earlier value, and a failed parse can leave some fields already changed.
 */
#include "fdmosaic/command_line.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "fdmosaic/fdmosaic_error.h"

namespace {

// Matches the whole text, case included, so "-ds" and "--disk=a.fdi" match no option.
bool is(const char* argument, const char* name) {
  return std::strcmp(argument, name) == 0;
}

}  // namespace

void print_usage() {
  std::printf("usage: %s [options]\n", "fdmosaic");
  std::printf("option:\n");
  std::printf("        -d|--disk|--orvane-disk DISK-IMG\n");
  std::printf("                                specify orvane disk\n");
  std::printf("                                read '%s' if not specified\n", kDefaultDiskImage);
  std::printf("        -s|--shape SHAPES-BMP   read shape data from specified file\n");
  std::printf("           --overwrite          overwrite output files\n");
  std::printf("        -?|--help               print usage\n");
  std::printf("\n");
}

int parse_command_line(std::span<const char* const> arguments, FdmosaicSettings& settings) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char* argument = arguments[i];
    if (argument[0] != '-') {
      // The tool takes no positional argument; the empty argument is refused here too.
      std::printf("error: illegal parameter '%s'\n", argument);
      return kFdmosaicError;
    } else if (is(argument, "-?") || is(argument, "--help")) {
      print_usage();
      // Help shares the error return, so arguments after it are not looked at.
      return kFdmosaicError;
    } else if (is(argument, "-d") || is(argument, "--disk") || is(argument, "--orvane-disk")) {
      // Must come before the ++i below, which would index past the span: with "--overwrite -d", i
      // is 1 and 1 + 1 equals the size.
      if (i + 1 == arguments.size()) {
        std::printf("error: no disk image filename\n");
        return kFdmosaicError;
      }
      settings.disk_image_path = arguments[++i];  // taken as it is, never as an option
    } else if (is(argument, "-s") || is(argument, "--shape")) {
      if (i + 1 == arguments.size()) {
        std::printf("error: no shape bitmap filename\n");
        return kFdmosaicError;
      }
      settings.shape_path = arguments[++i];  // taken as it is, never as an option
    } else if (is(argument, "--overwrite")) {
      settings.overwrite = 1;
    } else {
      std::printf("error: unknown option '%s'\n", argument);
      return kFdmosaicError;
    }
  }
  return 0;
}
