// The web page's driver: the jobs of the programs, run on files that the page hands over as
// bytes. fdmosaic's and dirmosaic's maps, shapesheet's tile sheet and its import of a
// repainted one, and mapedit's export and import print what the programs print, on standard
// output (the page's message area), and leave the files that the programs would write for the
// page to offer as downloads; the demo data is made as make_demo_data makes it. Nothing here
// opens a host file. The maps that the page paints are an edit of the game data held here,
// which takes imported tiles too, whose files are made as mapedit import and shapesheet import
// write them, and whose painted cells are drawn as the maps were. The page's script calls the
// C functions at the end of this file.
#include <emscripten/emscripten.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bitmap/bitmap_header.h"
#include "bitmap/bitmap_result.h"
#include "bitmap/palette_entry.h"
#include "bitmap/pixel_convert.h"
#include "demo/demo_files.h"
#include "edition/cell_codes.h"
#include "edition/edition.h"
#include "edition/egc_tiles.h"
#include "edition/game_file.h"
#include "edition/game_map.h"
#include "edition/map_edit.h"
#include "edition/sheet_import.h"
#include "maprender/canvas.h"
#include "maprender/draw_continents.h"
#include "maprender/map_data.h"
#include "maprender/map_renderer.h"
#include "maprender/map_writer.h"
#include "maprender/shape_set.h"
#include "maprender/shape_sheet.h"
#include "platform/large_buffer.h"
#include "platform/memory_exhausted.h"
#include "tiled/tiled_folder.h"

// The page's script: shows a rectangle of a drawn map, width x height pixels from (left, top),
// RGBA (web/web_library.js).
extern "C" void web_show_map_area(int continent, int left, int top, int width, int height,
                                  const std::uint8_t* rgba);

namespace {

// What a file handed over is for; the numbers are the page's script's.
enum class FileRole : int {
  kDiskImage = 0,  // the PC-98 edition's floppy image, any container
  kMapFile = 1,    // the DOS edition's MAP.BIN
  kTilesFile = 2,  // the DOS edition's EGATILES.BIN
  kShapeFile = 3,  // a shape bitmap to draw with, as -s names one
  kTiledFile = 4,  // an edited Tiled map or tileset, by its path in the folder
  kSheetFile = 5,  // a repainted tile sheet, to go into the game's tile file
};

struct InputFile {
  FileRole role = FileRole::kDiskImage;
  std::string name;  // as messages show it
  std::vector<std::uint8_t> bytes;
};

// A file that a job made, under the name its program gives it.
struct MadeFile {
  std::string name;
  ByteBuffer bytes;
};

// The shape sheets under the names the demo target gives them.
constexpr const char* kPc98SheetName = "egc-tiles.bmp";
constexpr const char* kDosSheetName = "ega-tiles.bmp";

// Rows of a map converted at a time when the module warms up: a small buffer.
constexpr std::int32_t kRowsPerCall = 64;

// A cell as the page and the module pass it: continent (1 to 4), x, y, the code before and
// the code after, a byte each.
constexpr std::size_t kCellRecordBytes = 5;
// The most records at a time: far more than the cells of the four maps, which an import or
// its undoing passes at once.
constexpr int kMaxCellRecords = 1 << 20;

std::vector<InputFile> inputs;
std::vector<MadeFile> outputs;
// The maps of the last drawing, for the page's pointer, with the cells drawn since.
MapData drawn_maps{};
bool have_drawn_maps = false;
// The tiles of the last drawing (the edition's or a shape bitmap's) and its edition, so that
// edited cells and the palette's tiles are drawn as the maps were.
ShapeSet drawn_tiles;
GameEdition drawn_edition = GameEdition::kPc98;
bool have_drawn_tiles = false;
// The edit of the game data's maps that the page paints, once opened. Tiles imported since go
// into it too: the PC-98 edition's into the disk image it holds as opened, the DOS edition's
// EGATILES.BIN kept here, beside MAP.BIN, for the edited files.
MapEdit edit;
bool have_edit = false;
InputFile edit_tiles;
bool have_edit_tiles = false;
// Cells handed between the page and the edit, kCellRecordBytes each.
std::vector<std::uint8_t> cell_records;
// One tile's pixels and RGBA, as last handed to the page.
ByteBuffer tile_pixels;
ByteBuffer tile_rgba;
// The maps of the last drawing for the page, each as drawn with its own copy of the palette,
// for the page to take their rows when it shows them, at the size it shows them; the rows it
// took last as RGBA, and the reduced map's pixels they came from.
struct ShownMap {
  Bitmap canvas;
  std::vector<PaletteEntry> palette;
};
std::array<ShownMap, kContinentCount> shown_maps;
bool have_shown_maps = false;
ByteBuffer shown_rgba;
ByteBuffer shown_sampled;

const InputFile* find_input(FileRole role) {
  for (const InputFile& file : inputs) {
    if (file.role == role) return &file;
  }
  return nullptr;
}

std::span<const std::uint8_t> bytes_of(const InputFile* file) {
  return file != nullptr ? std::span<const std::uint8_t>(file->bytes)
                         : std::span<const std::uint8_t>();
}

std::string name_of(const InputFile* file) {
  return file != nullptr ? file->name : std::string();
}

EditionBytes edition_bytes(GameEdition edition) {
  const InputFile* image = find_input(FileRole::kDiskImage);
  const InputFile* map = find_input(FileRole::kMapFile);
  const InputFile* tiles = find_input(FileRole::kTilesFile);
  EditionBytes data;
  data.edition = edition;
  data.disk_image = bytes_of(image);
  data.disk_image_name = name_of(image);
  data.map_file = bytes_of(map);
  data.map_file_name = name_of(map);
  data.tiles_file = bytes_of(tiles);
  data.tiles_file_name = name_of(tiles);
  return data;
}

void add_output(std::string name, std::span<const std::uint8_t> bytes) {
  outputs.push_back({std::move(name), ByteBuffer(bytes.begin(), bytes.end())});
}

// A pixel as the page's canvas takes it: red, green, blue and an opaque alpha.
using Rgba = std::array<std::uint8_t, 4>;

// Indexed pixels to RGBA through the colours of their indexes. With at most 16 colours (the
// game's tiles have 16), 16 pixels at a time where the module has vectors: red, green and blue
// each looked up in a vector of 16 bytes, then interleaved with the alpha. An index above 15
// looks up 0 there, which is what its colour is then: black.
void indexed_to_rgba(const std::array<Rgba, 256>& colours, bool sixteen_colours,
                     const std::uint8_t* pixels, std::size_t count, std::uint8_t* rgba) {
  std::size_t i = 0;
#if defined(__wasm_simd128__)
  if (sixteen_colours) {
    std::array<std::array<std::uint8_t, 16>, 3> channels{};
    for (std::size_t c = 0; c < 16; ++c) {
      for (std::size_t channel = 0; channel < 3; ++channel)
        channels[channel][c] = colours[c][channel];
    }
    const v128_t reds = wasm_v128_load(channels[0].data());
    const v128_t greens = wasm_v128_load(channels[1].data());
    const v128_t blues = wasm_v128_load(channels[2].data());
    const v128_t opaque = wasm_i8x16_splat(-1);
    for (; i + 16 <= count; i += 16) {
      const v128_t index = wasm_v128_load(pixels + i);
      const v128_t red = wasm_i8x16_swizzle(reds, index);
      const v128_t green = wasm_i8x16_swizzle(greens, index);
      const v128_t blue = wasm_i8x16_swizzle(blues, index);
      // Red and green, blue and alpha, side by side; then the pairs of pairs are the pixels.
      const v128_t red_green_0 =
          wasm_i8x16_shuffle(red, green, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const v128_t red_green_8 = wasm_i8x16_shuffle(red, green, 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                    28, 13, 29, 14, 30, 15, 31);
      const v128_t blue_alpha_0 =
          wasm_i8x16_shuffle(blue, opaque, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const v128_t blue_alpha_8 = wasm_i8x16_shuffle(blue, opaque, 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                     28, 13, 29, 14, 30, 15, 31);
      std::uint8_t* out = rgba + 4 * i;
      wasm_v128_store(out, wasm_i16x8_shuffle(red_green_0, blue_alpha_0, 0, 8, 1, 9, 2, 10, 3, 11));
      wasm_v128_store(out + 16,
                      wasm_i16x8_shuffle(red_green_0, blue_alpha_0, 4, 12, 5, 13, 6, 14, 7, 15));
      wasm_v128_store(out + 32,
                      wasm_i16x8_shuffle(red_green_8, blue_alpha_8, 0, 8, 1, 9, 2, 10, 3, 11));
      wasm_v128_store(out + 48,
                      wasm_i16x8_shuffle(red_green_8, blue_alpha_8, 4, 12, 5, 13, 6, 14, 7, 15));
    }
  }
#else
  (void)sixteen_colours;
#endif
  for (; i < count; ++i)
    std::copy_n(colours[pixels[i]].data(), 4, rgba + 4 * i);
}

// Rows of the canvas as the page's canvas takes them. Indexed pixels go through their
// palette; direct colour through the bitmap library's conversion to 32 bits (blue, green,
// red, unused), reordered. Returns false when there is no memory for the rows.
bool rgba_rows(const Bitmap& canvas, std::span<const std::uint8_t> part, std::int32_t rows,
               ByteBuffer& rgba) {
  const std::size_t pixels =
      static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(rows);
  if (canvas.bit_count <= 8) {
    try {
      if (rgba.size() < pixels * 4) rgba.resize(pixels * 4);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // An index beyond the palette is black, as in a BMP file.
    std::array<Rgba, 256> colours;
    colours.fill({0, 0, 0, 255});
    for (std::size_t i = 0; i < canvas.palette.size() && i < colours.size(); ++i) {
      const PaletteEntry& entry = canvas.palette[i];
      colours[i] = {entry.red, entry.green, entry.blue, 255};
    }
    indexed_to_rgba(colours, canvas.palette.size() <= 16, part.data(), pixels, rgba.data());
    return true;
  }
  if (convert_bit_count(canvas.width, rows, canvas.bit_count, canvas.palette, part, 32, {},
                        &rgba) != kBitmapOk) {
    return false;
  }
  for (std::size_t i = 0; i < pixels * 4; i += 4) {
    std::swap(rgba[i], rgba[i + 2]);
    rgba[i + 3] = 255;
  }
  return true;
}

// Keeps a drawn map for the page. Returns false when there is no memory for it.
bool keep_shown_map(int continent, const Bitmap& drawn) {
  ShownMap& shown = shown_maps[static_cast<std::size_t>(continent)];
  try {
    shown.canvas.pixels = drawn.pixels;
    shown.palette.assign(drawn.palette.begin(), drawn.palette.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  shown.canvas.width = drawn.width;
  shown.canvas.height = drawn.height;
  shown.canvas.bit_count = drawn.bit_count;
  shown.canvas.data_size = drawn.data_size;
  shown.canvas.palette = shown.palette;
  return true;
}

// The kept map of continent (1 to 4) when scale (1 or more) divides both its sides; else null.
const ShownMap* shown_map(int continent, int scale) {
  if (!have_shown_maps || continent < 1 || continent > kContinentCount || scale < 1) return nullptr;
  const ShownMap& shown = shown_maps[static_cast<std::size_t>(continent - 1)];
  if (shown.canvas.width % scale != 0 || shown.canvas.height % scale != 0) return nullptr;
  return &shown;
}

// Rows top .. top + rows - 1 of a kept map reduced by scale, its pixel (x, y) the map's pixel
// (x * scale, y * scale), as RGBA in shown_rgba. Returns false for rows beyond the reduced map,
// or when there is no memory for them.
bool shown_rows(const ShownMap& shown, std::int32_t scale, std::int32_t top, std::int32_t rows) {
  const Bitmap& map = shown.canvas;
  const std::int32_t width = map.width / scale;
  const std::int32_t height = map.height / scale;
  if (top < 0 || rows < 1 || top > height - rows) return false;
  const auto pixel_bytes = static_cast<std::size_t>(bytes_per_pixel(map.bit_count));
  const std::size_t row_bytes = static_cast<std::size_t>(map.width) * pixel_bytes;
  const std::span<const std::uint8_t> pixels(map.pixels);
  Bitmap reduced;
  reduced.width = width;
  reduced.bit_count = map.bit_count;
  reduced.palette = shown.palette;
  if (scale == 1) {
    return rgba_rows(reduced,
                     pixels.subspan(static_cast<std::size_t>(top) * row_bytes,
                                    static_cast<std::size_t>(rows) * row_bytes),
                     rows, shown_rgba);
  }
  const std::size_t reduced_row_bytes = static_cast<std::size_t>(width) * pixel_bytes;
  try {
    shown_sampled.resize(reduced_row_bytes * static_cast<std::size_t>(rows));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto step = static_cast<std::size_t>(scale) * pixel_bytes;
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* from =
        pixels.data() + static_cast<std::size_t>((top + y) * scale) * row_bytes;
    std::uint8_t* to = shown_sampled.data() + static_cast<std::size_t>(y) * reduced_row_bytes;
    for (std::int32_t x = 0; x < width; ++x, from += step, to += pixel_bytes)
      std::copy_n(from, pixel_bytes, to);
  }
  return rgba_rows(reduced, shown_sampled, rows, shown_rgba);
}

// Draws four blank maps of the PC-98 edition's size as draw_maps does, and makes their rows as
// the page takes them, without a line, a file or a call into the page. A new module compiles each
// function when it is first called, and without optimising it, and is given each page of its memory
// when it first touches it: done once when the module starts, this lets a user's first maps be
// drawn by optimised code in memory that the module already has.
void prepare() {
  const EditionTraits& traits = edition_traits(GameEdition::kPc98);
  const std::array<PaletteEntry, 16> palette{};
  ShapeSet shapes;
  Bitmap canvas;
  if (make_tile_sheet(shapes, traits.tile_size, kShapeBitmapTileRows, 4, palette) < 0 ||
      make_canvas(canvas, shapes) < 0) {
    return;
  }
  const MapData maps{};
  std::array<ByteBuffer, kContinentCount> files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int continent = static_cast<int>(i);
    render_map(canvas, shapes, continents[i], continent_map(maps, continent), *traits.cell_to_tile);
    if (!keep_shown_map(continent, canvas) || encode_map_bitmap(canvas, files[i]) < 0) return;
  }
  // The rows as the page takes them, whole and reduced; then the blank maps are no maps shown.
  have_shown_maps = true;
  for (std::int32_t scale = 1; scale <= 2; ++scale) {
    for (std::int32_t top = 0; top + kRowsPerCall <= canvas.height / scale; top += kRowsPerCall) {
      if (!shown_rows(shown_maps[0], scale, top, kRowsPerCall)) break;
    }
  }
  have_shown_maps = false;
}

// fdmosaic (PC-98) or dirmosaic (DOS): the tiles (a shape bitmap's when one was given), the
// canvas, the maps, then the four continents drawn, kept as BMP files and, when show is
// true, kept for the page to show (web_map_rgba).
int draw_maps(GameEdition edition, bool show) {
  const EditionBytes data = edition_bytes(edition);
  const InputFile* shape_file = find_input(FileRole::kShapeFile);
  ShapeSet shapes;
  if (load_map_tiles(data, bytes_of(shape_file),
                     shape_file != nullptr ? shape_file->name.c_str() : nullptr, shapes) < 0) {
    return 1;
  }
  Bitmap canvas;
  if (make_canvas(canvas, shapes) < 0) return 1;
  MapData maps{};
  if (read_edition_map(data, maps) < 0) return 1;

  std::array<ByteBuffer, kContinentCount> files;
  bool shown = true;
  if (show) have_shown_maps = false;
  if (draw_continent_bitmaps(canvas, shapes, maps, *edition_traits(edition).cell_to_tile, files,
                             [&shown, show](int continent, const Bitmap& drawn) {
                               if (show) shown = shown && keep_shown_map(continent, drawn);
                             }) < 0) {
    return 1;
  }
  if (!shown) {
    print_memory_exhausted();
    return 1;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    outputs.push_back({continents[i].file_name, std::move(files[i])});
  }
  if (show) have_shown_maps = true;
  // The cells under the page's pointer are those of the maps it shows, and edited cells are
  // drawn with its tiles: a drawing that fails leaves the last good one's.
  drawn_maps = maps;
  have_drawn_maps = true;
  drawn_tiles = std::move(shapes);
  drawn_edition = edition;
  have_drawn_tiles = true;
  return 0;
}

// A shape bitmap given before any game data: read as -s reads it, and its canvas made, which
// is all that fdmosaic and dirmosaic do with it before they read the maps. Prints their lines
// when it is refused.
int check_shapes() {
  const InputFile* shape_file = find_input(FileRole::kShapeFile);
  if (shape_file == nullptr) return 1;
  ShapeSet shapes;
  if (load_map_tiles(EditionBytes{}, bytes_of(shape_file), shape_file->name.c_str(), shapes) < 0) {
    return 1;
  }
  Bitmap canvas;
  return make_canvas(canvas, shapes) < 0 ? 1 : 0;
}

// shapesheet: the edition's own tiles as a shape bitmap of 16 x 4 tiles.
int make_sheet(GameEdition edition) {
  ShapeSet tiles;
  Bitmap sheet;
  if (make_edition_sheet(edition_bytes(edition), tiles, sheet) < 0) return 1;
  const char* name = edition == GameEdition::kDos ? kDosSheetName : kPc98SheetName;
  ByteBuffer file;
  if (encode_map_bitmap(sheet, file) < 0) {
    std::printf("error: write bitmap file '%s'\n", name);
    return 1;
  }
  outputs.push_back({name, std::move(file)});
  return 0;
}

// mapedit export: the sheet, the tileset and the four maps, in the order mapedit writes them.
int export_tiled(GameEdition edition) {
  const int result = export_tiled_folder(edition_bytes(edition), [](const TiledFile& file) {
    add_output(file.name, file.bytes);
    return 0;
  });
  return result < 0 ? 1 : 0;
}

// The folder's path with "." and ".." taken out, as the host would resolve it.
std::string plain_path(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string plain;
  for (const std::string& part : parts) {
    if (!plain.empty()) plain += '/';
    plain += part;
  }
  return plain;
}

// The Tiled files handed over, by path, as mapedit finds them in its folder.
int read_tiled_input(const std::string& path, std::string& text) {
  const std::string wanted = plain_path(path);
  for (const InputFile& file : inputs) {
    if (file.role != FileRole::kTiledFile || plain_path(file.name) != wanted) continue;
    if (file.bytes.size() > kMaxTiledFileBytes) {
      std::printf("error: read '%s'\n", path.c_str());
      return -1;
    }
    text.assign(file.bytes.begin(), file.bytes.end());
    return 0;
  }
  std::printf("error: open '%s'\n", path.c_str());
  return -1;
}

// mapedit import: MAP.BIN of the game data, checked that it can go back, the folder's four
// maps read into it, and the file it goes back into (the disk image, or MAP.BIN) made under
// the name it came with.
int import_tiled(GameEdition edition, const std::string& folder) {
  GameMap game_map;
  if (import_tiled_folder(edition_bytes(edition), folder, read_tiled_input, game_map) < 0) {
    return 1;
  }
  add_output(game_map.path, game_map_file(game_map));
  return 0;
}

// shapesheet import of the sheet handed over into the game data's tile file (nearest nonzero:
// as --nearest). With any tile changed, three outputs: the file that goes back (the disk image,
// or EGATILES.BIN) under the name it came with, then the tile file's bytes before and after
// (EGCTILES.BIN, or EGATILES.BIN under its name), for the page's step that can be undone. With
// none changed, no output: nothing would be written.
int import_tiles(GameEdition edition, int nearest) {
  const InputFile* sheet = find_input(FileRole::kSheetFile);
  if (sheet == nullptr) return 1;
  GameFile tiles;
  if (open_tile_import(edition_bytes(edition), tiles) < 0) return 1;
  const std::vector<std::uint8_t> before = tiles.file;
  const int changed = import_sheet_into(tiles, sheet->bytes, sheet->name.c_str(), nearest);
  if (changed < 0) return 1;
  if (changed == 0) return 0;
  add_output(tiles.path, written_game_file(tiles));
  // EGATILES.BIN is a file of its own, under the name it came with.
  const std::string tile_name = edition == GameEdition::kDos ? tiles.path : tiles.name;
  add_output(tile_name, before);
  add_output(tile_name, tiles.file);
  return 0;
}

// make_demo_data's files of the edition, under the paths it writes them to.
int make_demo(GameEdition edition) {
  const DemoFiles demo = make_demo_files();
  const std::vector<DemoFile> files =
      edition == GameEdition::kDos ? demo_data_dir_files(demo) : demo_image_files(demo);
  for (const DemoFile& file : files)
    add_output(file.path, file.bytes);
  return 0;
}

// Forgets the edit and the tiles set in it.
void forget_edit() {
  have_edit = false;
  have_edit_tiles = false;
  edit = MapEdit{};
  edit_tiles = InputFile{};
}

// Opens the edit of the game data handed over, as mapedit import opens it; a failure leaves
// no edit open.
int open_edit(GameEdition edition) {
  forget_edit();
  if (open_map_edit(edition_bytes(edition), edit) < 0) return 1;
  have_edit = true;
  return 0;
}

// The game file of the edit's current maps, under the name the data came with.
int make_edited_file() {
  GameMap edited;
  if (make_edited_game_map(edit, edited) < 0) return 1;
  add_output(edited.path, game_map_file(edited));
  if (have_edit_tiles) add_output(edit_tiles.name, edit_tiles.bytes);
  return 0;
}

// The tile file handed over (the game's tile file, as import_tiles gives it before or after)
// made the edit's: stored into the PC-98 edition's image as shapesheet import stores it, or
// kept as the DOS edition's EGATILES.BIN in place of the one handed over with the data.
int set_edit_tiles() {
  const InputFile* tiles = find_input(FileRole::kTilesFile);
  if (tiles == nullptr) return 1;
  if (edit.opened.edition == GameEdition::kPc98) {
    if (tiles->bytes.size() != game_file_bytes(kEgcFileName)) return 1;
    return store_game_file(edit.opened, kEgcFileName, tiles->bytes) < 0 ? 1 : 0;
  }
  edit_tiles = *tiles;
  have_edit_tiles = true;
  return 0;
}

// Whether edited cells can be drawn: after a drawing of the edit's edition.
bool can_show_cells() {
  return have_edit && have_drawn_tiles && drawn_edition == edit.opened.edition;
}

// One tile as a bitmap of the last drawing's encoding, over tile_pixels.
Bitmap tile_bitmap() {
  Bitmap tile;
  tile.width = drawn_tiles.tile_width;
  tile.height = drawn_tiles.tile_height;
  tile.bit_count = drawn_tiles.bit_count;
  tile.palette = drawn_tiles.palette;
  return tile;
}

// Makes room for one tile's pixels and RGBA, so that nothing fails once cells have changed.
// Returns false when there is no memory.
bool make_tile_room() {
  const std::size_t pixels = static_cast<std::size_t>(drawn_tiles.tile_width) *
                             static_cast<std::size_t>(drawn_tiles.tile_height);
  try {
    tile_pixels.resize(area_bytes(drawn_tiles, CellArea{}));
    if (tile_rgba.size() < pixels * 4) tile_rgba.resize(pixels * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Hands the page the RGBA of a cell of the edit's maps, drawn as the last drawing drew its
// maps, in a rectangle of its own; the cell is then so in the maps the page's pointer reads.
// Needs can_show_cells and make_tile_room.
void show_cell(const CellChange& cell) {
  const std::span<const std::uint8_t, kMapBytes> map = continent_map(edit.maps, cell.continent);
  render_map_area(tile_pixels, drawn_tiles, map, *edition_traits(drawn_edition).cell_to_tile,
                  CellArea{cell.x, cell.y, 1, 1});
  const Bitmap tile = tile_bitmap();
  // The buffers are large enough: the conversion allocates nothing and cannot fail.
  (void)rgba_rows(tile, tile_pixels, tile.height, tile_rgba);
  web_show_map_area(cell.continent + 1, cell.x * tile.width, cell.y * tile.height, tile.width,
                    tile.height, tile_rgba.data());
  const std::span<std::uint8_t, kMapBytes> shown(
      drawn_maps.data() + static_cast<std::size_t>(cell.continent) * kMapBytes, kMapBytes);
  set_cell_code(shown, cell.x, cell.y, cell_code(map, cell.x, cell.y));
}

// Record i of the cells handed over, and the records of cells to hand back.
CellChange record_cell(std::size_t i) {
  const std::uint8_t* record = cell_records.data() + i * kCellRecordBytes;
  return {record[0] - 1, record[1], record[2], record[3], record[4]};
}

void put_records(std::span<const CellChange> cells) {
  cell_records.resize(cells.size() * kCellRecordBytes);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CellChange& cell = cells[i];
    std::uint8_t* record = cell_records.data() + i * kCellRecordBytes;
    record[0] = static_cast<std::uint8_t>(cell.continent + 1);
    record[1] = static_cast<std::uint8_t>(cell.x);
    record[2] = static_cast<std::uint8_t>(cell.y);
    record[3] = static_cast<std::uint8_t>(cell.before);
    record[4] = static_cast<std::uint8_t>(cell.after);
  }
}

// mapedit import of the Tiled files handed over onto the edit: its lines, and the cells that
// changed left as records.
int import_onto_edit(const std::string& folder) {
  cell_records.clear();
  // Room for every cell of the four maps first: once the maps are replaced nothing may fail.
  cell_records.reserve(static_cast<std::size_t>(kContinentCount * kMapColumns * kMapRows) *
                       kCellRecordBytes);
  std::vector<CellChange> changes;
  if (import_tiled_onto_edit(edit, folder, read_tiled_input, changes) < 0) return 1;
  put_records(changes);
  return 0;
}

GameEdition edition_of(int edition) {
  return edition == 1 ? GameEdition::kDos : GameEdition::kPc98;
}

// A job as the programs run it: memory running out ends it with their line.
template <typename Job>
int run_job(Job job) {
  outputs.clear();
  int status = 1;
  try {
    status = job();
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    status = 1;
  }
  // A job that fails offers nothing, not even the files it made before it failed.
  if (status != 0) outputs.clear();
  std::fflush(stdout);
  return status;
}

}  // namespace

// The functions the page's script calls. The jobs return the programs' exit status (0 or 1)
// and leave the files they made as outputs until the next job or web_clear_outputs.
extern "C" {

// A buffer of size bytes inside the module for a file the page hands over: role (see
// FileRole) and name as messages show it. The page fills it before the next call. Null after
// "error: memory exhausted!".
EMSCRIPTEN_KEEPALIVE std::uint8_t* web_add_file(int role, const char* name, std::uint32_t size) {
  try {
    InputFile file;
    file.role = static_cast<FileRole>(role);
    file.name = name;
    // Never null, even for an empty file: the page tells failure from success by it.
    file.bytes.reserve(std::max<std::size_t>(size, 1));
    file.bytes.resize(size);
    inputs.push_back(std::move(file));
    return inputs.back().bytes.data();
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    std::fflush(stdout);
    return nullptr;
  }
}

// Run once when the module starts, before any job: see prepare. Prints nothing unless memory
// runs out.
EMSCRIPTEN_KEEPALIVE void web_prepare() {
  try {
    prepare();
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
  }
  std::fflush(stdout);
}

// Forgets every file handed over.
EMSCRIPTEN_KEEPALIVE void web_clear_files() {
  inputs.clear();
  inputs.shrink_to_fit();
}

// show: nonzero to keep the maps for the page to show (web_map_rgba).
EMSCRIPTEN_KEEPALIVE int web_draw_maps(int edition, int show) {
  return run_job([edition, show] { return draw_maps(edition_of(edition), show != 0); });
}

// The pixels across (web_map_width) and down (web_map_height) of continent's map (1 to 4) of
// the last drawing shown, reduced by scale (1: as drawn); 0 without one, or when scale does not
// divide both its sides.
EMSCRIPTEN_KEEPALIVE int web_map_width(int continent, int scale) {
  const ShownMap* shown = shown_map(continent, scale);
  return shown != nullptr ? shown->canvas.width / scale : 0;
}

EMSCRIPTEN_KEEPALIVE int web_map_height(int continent, int scale) {
  const ShownMap* shown = shown_map(continent, scale);
  return shown != nullptr ? shown->canvas.height / scale : 0;
}

// Rows top .. top + rows - 1 of continent's map of the last drawing shown, reduced by scale
// (its pixel (x, y) the map's (x * scale, y * scale)), as RGBA the page's canvas takes, top
// row first, valid until the next call. Null for rows beyond the map, a scale that does not
// divide its sides, no map, or no memory.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_map_rgba(int continent, int scale, int top, int rows) {
  const ShownMap* shown = shown_map(continent, scale);
  if (shown == nullptr) return nullptr;
  try {
    return shown_rows(*shown, scale, top, rows) ? shown_rgba.data() : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The shape bitmap handed over, judged alone (see check_shapes); makes no file.
EMSCRIPTEN_KEEPALIVE int web_check_shapes() {
  return run_job([] { return check_shapes(); });
}

// The edition's demo data, as outputs named by their paths below make_demo_data's folder.
EMSCRIPTEN_KEEPALIVE int web_make_demo(int edition) {
  return run_job([edition] { return make_demo(edition_of(edition)); });
}

EMSCRIPTEN_KEEPALIVE int web_make_sheet(int edition) {
  return run_job([edition] { return make_sheet(edition_of(edition)); });
}

EMSCRIPTEN_KEEPALIVE int web_export_tiled(int edition) {
  return run_job([edition] { return export_tiled(edition_of(edition)); });
}

// A job: shapesheet import of the sheet handed over (role kSheetFile) into the game data's
// tile file; nearest: nonzero for --nearest. See import_tiles for its outputs.
EMSCRIPTEN_KEEPALIVE int web_import_tiles(int edition, int nearest) {
  return run_job([edition, nearest] { return import_tiles(edition_of(edition), nearest); });
}

// folder: where the maps are, as their paths were handed over ("" for none).
EMSCRIPTEN_KEEPALIVE int web_import_tiled(int edition, const char* folder) {
  const std::string folder_path = folder;
  return run_job(
      [edition, &folder_path] { return import_tiled(edition_of(edition), folder_path); });
}

EMSCRIPTEN_KEEPALIVE int web_output_count() {
  return static_cast<int>(outputs.size());
}

// Output i (0 to web_output_count() - 1): its name, bytes and size; "", null and 0 for others.
EMSCRIPTEN_KEEPALIVE const char* web_output_name(int i) {
  return i >= 0 && i < web_output_count() ? outputs[static_cast<std::size_t>(i)].name.c_str() : "";
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_output_data(int i) {
  return i >= 0 && i < web_output_count() ? outputs[static_cast<std::size_t>(i)].bytes.data()
                                          : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t web_output_size(int i) {
  return i >= 0 && i < web_output_count()
             ? static_cast<std::uint32_t>(outputs[static_cast<std::size_t>(i)].bytes.size())
             : 0;
}

EMSCRIPTEN_KEEPALIVE void web_clear_outputs() {
  outputs.clear();
  outputs.shrink_to_fit();
}

// The code of cell (x, y) of continent (1 to 4) of the last maps drawn; -1 outside them or
// before any.
EMSCRIPTEN_KEEPALIVE int web_cell_code(int continent, int x, int y) {
  if (!have_drawn_maps || continent < 1 || continent > kContinentCount || x < 0 ||
      x >= kMapColumns || y < 0 || y >= kMapRows) {
    return -1;
  }
  return cell_code(continent_map(drawn_maps, continent - 1), x, y);
}

// What a cell code stands for ("ocean", "forest", ...); "" for no code.
EMSCRIPTEN_KEEPALIVE const char* web_land_name(int code) {
  if (code < 0 || code >= static_cast<int>(kLandNames.size())) return "";
  return kLandNames[static_cast<std::size_t>(code)];
}

// Continent (1 to 4)'s title.
EMSCRIPTEN_KEEPALIVE const char* web_continent_title(int continent) {
  if (continent < 1 || continent > kContinentCount) return "";
  return continents[static_cast<std::size_t>(continent - 1)].title;
}

// The edit of the maps that the page paints. Cells pass through records of 5 bytes: continent
// (1 to 4), x (0 to 83), y (0 to 77), the code before and the code after.

// A job: opens the edit of the game data handed over as mapedit import opens it; a failure
// (mapedit's lines: an image that cannot be written back, ...) leaves no edit open.
EMSCRIPTEN_KEEPALIVE int web_edit_open(int edition) {
  return run_job([edition] { return open_edit(edition_of(edition)); });
}

// Forgets the edit; harmless with none.
EMSCRIPTEN_KEEPALIVE void web_edit_close() {
  forget_edit();
}

// Room for count records (0 to 2^20), keeping those there, for the page to fill; null for
// another count or after "error: memory exhausted!".
EMSCRIPTEN_KEEPALIVE std::uint8_t* web_edit_cells(int count) {
  if (count < 0 || count > kMaxCellRecords) return nullptr;
  try {
    const std::size_t bytes = static_cast<std::size_t>(count) * kCellRecordBytes;
    // Never null, even for no record: the page tells failure from success by it.
    cell_records.reserve(std::max(bytes, kCellRecordBytes));
    cell_records.resize(bytes);
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    std::fflush(stdout);
    return nullptr;
  }
  return cell_records.data();
}

// The records there now: after web_edit_import_tiled, the cells that the import changed.
EMSCRIPTEN_KEEPALIVE int web_edit_cell_count() {
  return static_cast<int>(cell_records.size() / kCellRecordBytes);
}

// Sets the first count records' cells in order to their code after, writing each one's old
// code into its code before, and with show nonzero draws them (web_show_map_area, after a
// drawing of the edit's edition). The cells changed since opening; -1 with nothing changed
// for no edit, a bad count, cell or code, or no memory (only this one with a line).
EMSCRIPTEN_KEEPALIVE int web_edit_set_cells(int count, int show) {
  if (!have_edit || count < 0 || count > web_edit_cell_count()) return -1;
  const bool shown = show != 0 && can_show_cells();
  std::vector<CellChange> cells;
  try {
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      cells.push_back(record_cell(i));
    }
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    std::fflush(stdout);
    return -1;
  }
  if (shown && !make_tile_room()) {
    print_memory_exhausted();
    std::fflush(stdout);
    return -1;
  }
  if (set_cells(edit, cells) < 0) return -1;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cell_records[i * kCellRecordBytes + 3] = static_cast<std::uint8_t>(cells[i].before);
    if (shown) show_cell(cells[i]);
  }
  return changed_cell_count(edit);
}

// Draws the first count records' cells as they stand, as web_edit_set_cells does: 0, or -1
// for no edit or drawing of its edition, a bad count or cell, or no memory (with a line).
EMSCRIPTEN_KEEPALIVE int web_edit_show_cells(int count) {
  if (!can_show_cells() || count < 0 || count > web_edit_cell_count()) return -1;
  const auto records = static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < records; ++i) {
    const CellChange cell = record_cell(i);
    if (edited_cell_code(edit, cell.continent, cell.x, cell.y) < 0) return -1;
  }
  if (!make_tile_room()) {
    print_memory_exhausted();
    std::fflush(stdout);
    return -1;
  }
  for (std::size_t i = 0; i < records; ++i)
    show_cell(record_cell(i));
  return 0;
}

// The cells of the edit's maps that differ from the data as opened (mapedit's "[N cells
// changed]"); -1 with no edit.
EMSCRIPTEN_KEEPALIVE int web_edit_changed_count() {
  return have_edit ? changed_cell_count(edit) : -1;
}

// A job: the game file of the edit's maps (the image or MAP.BIN, as mapedit import writes it)
// as the first output, under the name the data came with, with the tiles set into it since;
// then, for the DOS edition with tiles set, EGATILES.BIN under its name. -1 with no edit.
EMSCRIPTEN_KEEPALIVE int web_edit_file() {
  if (!have_edit) return -1;
  return run_job([] { return make_edited_file(); });
}

// A job: the tile file handed over (role kTilesFile) made the edit's tiles, so that the edited
// files hold them (see set_edit_tiles); prints nothing. -1 with no edit.
EMSCRIPTEN_KEEPALIVE int web_edit_set_tiles() {
  if (!have_edit) return -1;
  return run_job([] { return set_edit_tiles(); });
}

// A job: mapedit import of the Tiled files handed over onto the edit's maps (folder as for
// web_import_tiled), leaving the cells it changed as the records; -1 with no edit.
EMSCRIPTEN_KEEPALIVE int web_edit_import_tiled(const char* folder) {
  if (!have_edit) return -1;
  const std::string folder_path = folder;
  return run_job([&folder_path] { return import_onto_edit(folder_path); });
}

// The RGBA of the tile that code (0 to 15) draws in the last drawing, web_tile_width() x
// web_tile_height() pixels until the next call; null for no code or drawing, or no memory.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_code_tile(int code) {
  if (!have_drawn_tiles || code < 0 || code >= static_cast<int>(kLandNames.size())) {
    return nullptr;
  }
  if (!make_tile_room()) {
    print_memory_exhausted();
    std::fflush(stdout);
    return nullptr;
  }
  // A map whose cell (0, 0) holds code draws that code's tile there, as every map draws it.
  std::array<std::uint8_t, kMapBytes> map{};
  map[0] = static_cast<std::uint8_t>(code << 4);
  render_map_area(tile_pixels, drawn_tiles, map, *edition_traits(drawn_edition).cell_to_tile,
                  CellArea{});
  const Bitmap tile = tile_bitmap();
  (void)rgba_rows(tile, tile_pixels, tile.height, tile_rgba);
  return tile_rgba.data();
}

// The size of the tiles of the last drawing; 0 before any.
EMSCRIPTEN_KEEPALIVE int web_tile_width() {
  return have_drawn_tiles ? drawn_tiles.tile_width : 0;
}

EMSCRIPTEN_KEEPALIVE int web_tile_height() {
  return have_drawn_tiles ? drawn_tiles.tile_height : 0;
}

}  // extern "C"
