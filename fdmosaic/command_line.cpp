#include "fdmosaic/command_line.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

bool is_one_of(const char* argument, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (std::strcmp(argument, name) == 0) {
      return true;
    }
  }
  return false;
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

int parse_command_line(std::span<const char* const> args, FdmosaicSettings& settings) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const char* argument = args[i];
    if (argument[0] != '-') {
      std::printf("error: illegal parameter '%s'\n", argument);
      return -1;
    }
    if (is_one_of(argument, {"-?", "--help"})) {
      print_usage();
      return -1;
    }
    if (is_one_of(argument, {"-d", "--disk", "--orvane-disk"})) {
      if (++i == args.size()) {
        std::printf("error: no disk image filename\n");
        return -1;
      }
      settings.disk_image_path = args[i];
    } else if (is_one_of(argument, {"-s", "--shape"})) {
      if (++i == args.size()) {
        std::printf("error: no shape bitmap filename\n");
        return -1;
      }
      settings.shape_bitmap_path = args[i];
    } else if (std::strcmp(argument, "--overwrite") == 0) {
      settings.overwrite = 1;
    } else {
      std::printf("error: unknown option '%s'\n", argument);
      return -1;
    }
  }
  return 0;
}
