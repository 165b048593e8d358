#include "tiled/tiled_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "edition/egc_tiles.h"
#include "edition/file_from_image.h"
#include "maprender/shape_set.h"
#include "platform/host_fs.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/random_bytes.h"

namespace {

// The four maps of a made-up MAP.BIN, unpacked.
MapData random_maps(unsigned seed) {
  MapData maps{};
  std::mt19937 random(seed);
  for (std::uint8_t& b : maps)
    b = static_cast<std::uint8_t>(random());
  return maps;
}

// A tile set of the edition's size whose every pixel says which tile it is in.
ShapeSet edition_tiles(GameEdition edition) {
  const EditionTraits& traits = edition_traits(edition);
  ShapeSet tiles;
  const std::vector<PaletteEntry> palette(16);
  EXPECT_EQ(make_tile_sheet(tiles, traits.tile_size, 4, 4, palette), 0);
  for (std::size_t i = 0; i < tiles.pixels.size(); ++i)
    tiles.pixels[i] = static_cast<std::uint8_t>(i % 16);
  return tiles;
}

using Folder = std::map<std::string, std::string>;

// Exports into memory: the files by name, in the order put saw them.
struct Export {
  Folder files;
  std::vector<std::string> order;
  std::string output;
  int result = 0;
};

Export export_folder(GameEdition edition, const MapData& maps, int stop_at = -1) {
  const ShapeSet tiles = edition_tiles(edition);
  Export made;
  testing::internal::CaptureStdout();
  made.result =
      make_tiled_folder(edition, tiles, edition_traits(edition).tile_count, maps,
                        [&made, stop_at](const TiledFile& file) {
                          if (static_cast<int>(made.order.size()) == stop_at) return -1;
                          made.order.push_back(file.name);
                          made.files[file.name].assign(file.bytes.begin(), file.bytes.end());
                          return 0;
                        });
  made.output = testing::internal::GetCapturedStdout();
  return made;
}

// Reads files out of a folder in memory, as the page reads the files a user drops.
TextFileSource source_of(const Folder& folder) {
  return [&folder](const std::string& path, std::string& text) {
    const auto found = folder.find(path);
    if (found == folder.end()) {
      std::printf("error: open '%s'\n", path.c_str());
      return -1;
    }
    text = found->second;
    return 0;
  };
}

const char* const kTitles =
    "[Lands of Maelis]\n[Lands of the Thornreach]\n[Lands of the Umbervale]\n"
    "[Lands of Skarrowmere]\n";

TEST(MakeTiledFolder, MakesTheSheetTheTilesetAndTheMapsInOrder) {
  const Export made = export_folder(GameEdition::kPc98, random_maps(1));
  EXPECT_EQ(made.result, 0);
  EXPECT_EQ(made.order, (std::vector<std::string>{
                            "tiles.bmp", "tiles.tsj", "ov.1.Lands_of_Maelis.tmj",
                            "ov.2.Lands_of_the_Thornreach.tmj", "ov.3.Lands_of_the_Umbervale.tmj",
                            "ov.4.Lands_of_Skarrowmere.tmj"}));
  EXPECT_EQ(made.output, kTitles);
  EXPECT_EQ(made.files.at("tiles.bmp").substr(0, 2), "BM");
}

// A file that cannot be kept stops the export there: nothing after it is made or announced.
TEST(MakeTiledFolder, StopsAtTheFirstFileThatIsNotTaken) {
  const Export at_tileset = export_folder(GameEdition::kDos, random_maps(2), 1);
  EXPECT_EQ(at_tileset.result, -1);
  EXPECT_EQ(at_tileset.order, std::vector<std::string>{"tiles.bmp"});
  EXPECT_EQ(at_tileset.output, "");
  const Export at_map = export_folder(GameEdition::kDos, random_maps(2), 3);
  EXPECT_EQ(at_map.result, -1);
  EXPECT_EQ(at_map.output, "[Lands of Maelis]\n[Lands of the Thornreach]\n");
}

// The maps read back as they went out, from the folder's root or from a folder inside it; an
// edited cell changes that cell alone.
TEST(ReadTiledFolder, ReadsBackWhatWasMadeAndTakesEdits) {
  for (const GameEdition edition : {GameEdition::kPc98, GameEdition::kDos}) {
    const MapData maps = random_maps(3);
    const Export made = export_folder(edition, maps);
    Folder nested;
    for (const auto& [name, text] : made.files)
      nested[join_data_path("pc98", name)] = text;
    for (const auto& [folder, files] : {std::pair<std::string, Folder>{"", made.files},
                                        std::pair<std::string, Folder>{"pc98", nested}}) {
      MapData read = maps;
      testing::internal::CaptureStdout();
      EXPECT_EQ(read_tiled_folder(edition, folder, source_of(files), read), 0);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), kTitles);
      EXPECT_EQ(read, maps);
    }

    // Cell (5, 7) of the third continent drawn with cell code 3's tile.
    Folder edited = made.files;
    std::string& text = edited.at("ov.3.Lands_of_the_Umbervale.tmj");
    const int code = cell_code(continent_map(maps, 2), 5, 7) == 3 ? 4 : 3;
    const std::string old_row_start = "\n    ";
    std::size_t at = text.find(old_row_start, text.find("\"data\""));
    for (int row = 0; row < 7; ++row)
      at = text.find(old_row_start, at + 1);
    at += old_row_start.size();
    for (int column = 0; column < 5; ++column)
      at = text.find(", ", at) + 2;
    const std::size_t end = text.find_first_of(",\n", at);
    text.replace(at, end - at,
                 std::to_string(
                     (*edition_traits(edition).cell_to_tile)[static_cast<std::size_t>(code)] + 1));
    MapData read = maps;
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_tiled_folder(edition, "", source_of(edited), read), 1);
    (void)testing::internal::GetCapturedStdout();
    MapData expected = maps;
    set_cell_code(std::span<std::uint8_t, kMapBytes>(expected.data() + 2 * kMapBytes, kMapBytes), 5,
                  7, code);
    EXPECT_EQ(read, expected);
  }
}

// A map that cannot be read ends the import with its line, and no map is changed, not even
// those read before it.
TEST(ReadTiledFolder, ChangesNothingUnlessEveryMapReads) {
  const MapData maps = random_maps(4);
  Folder files = export_folder(GameEdition::kPc98, maps).files;
  files.at("ov.1.Lands_of_Maelis.tmj").clear();
  files.erase("ov.3.Lands_of_the_Umbervale.tmj");
  MapData read = maps;
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_tiled_folder(GameEdition::kPc98, "", source_of(files), read), -1);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output.substr(0, std::string("[Lands of Maelis]\nerror: '").size()),
            "[Lands of Maelis]\nerror: '");
  EXPECT_EQ(read, maps);

  files = export_folder(GameEdition::kPc98, maps).files;
  files.erase("ov.3.Lands_of_the_Umbervale.tmj");
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_tiled_folder(GameEdition::kPc98, "", source_of(files), read), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Lands of Maelis]\n[Lands of the Thornreach]\n[Lands of the Umbervale]\n"
            "error: open 'ov.3.Lands_of_the_Umbervale.tmj'\n");
  EXPECT_EQ(read, maps);
}

std::span<std::uint8_t, kMapBytes> map_of(MapData& maps, int continent) {
  return std::span<std::uint8_t, kMapBytes>(maps.data() + continent * kMapBytes, kMapBytes);
}

// An import onto an edit replaces the maps as they stand, cells set before included, with the
// folder's: the edit then makes the file that mapedit import makes from the data as opened,
// and hands back exactly the cells that changed. A folder that does not read changes nothing.
TEST(ImportTiledOntoEdit, ReplacesTheCurrentMapsAsAnImportIntoTheDataWould) {
  MapData map_bin = random_maps(5);
  EditionBytes data;
  data.edition = GameEdition::kDos;
  data.map_file = map_bin;
  data.map_file_name = "MAP.BIN";
  MapEdit edit;
  testing::internal::CaptureStdout();
  ASSERT_EQ(open_map_edit(data, edit), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // The folder: the maps as opened with two cells changed in Tiled.
  MapData tiled_maps = edit.original;
  const int tiled_code = (cell_code(continent_map(tiled_maps, 1), 10, 11) + 1) % 16;
  set_cell_code(map_of(tiled_maps, 1), 10, 11, tiled_code);
  const int painted_too = (cell_code(continent_map(tiled_maps, 3), 0, 77) + 2) % 16;
  set_cell_code(map_of(tiled_maps, 3), 0, 77, painted_too);
  const Folder folder = export_folder(GameEdition::kDos, tiled_maps).files;

  // Cells set before: one that the folder does not change, one that it changes alike.
  const int painted_code = (cell_code(continent_map(edit.original, 0), 4, 5) + 3) % 16;
  std::vector<CellChange> painted = {{0, 4, 5, 0, painted_code}, {3, 0, 77, 0, painted_too}};
  ASSERT_EQ(set_cells(edit, painted), 0);

  const MapData before = edit.maps;
  std::vector<CellChange> changes = {{9, 9, 9, 9, 9}};
  Folder broken = folder;
  broken.erase("ov.4.Lands_of_Skarrowmere.tmj");
  testing::internal::CaptureStdout();
  EXPECT_EQ(import_tiled_onto_edit(edit, "", source_of(broken), changes), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string(kTitles) + "error: open 'ov.4.Lands_of_Skarrowmere.tmj'\n");
  EXPECT_EQ(edit.maps, before);
  EXPECT_TRUE(changes.empty());

  testing::internal::CaptureStdout();
  ASSERT_EQ(import_tiled_onto_edit(edit, "", source_of(folder), changes), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kTitles) + "[2 cells changed]\n");
  EXPECT_EQ(edit.maps, tiled_maps);
  ASSERT_EQ(changes.size(), 2u);
  const int opened_code = cell_code(continent_map(edit.original, 0), 4, 5);
  const int opened_tiled = cell_code(continent_map(edit.original, 1), 10, 11);
  EXPECT_EQ((std::vector<int>{changes[0].continent, changes[0].x, changes[0].y, changes[0].before,
                              changes[0].after}),
            (std::vector<int>{0, 4, 5, painted_code, opened_code}));
  EXPECT_EQ((std::vector<int>{changes[1].continent, changes[1].x, changes[1].y, changes[1].before,
                              changes[1].after}),
            (std::vector<int>{1, 10, 11, opened_tiled, tiled_code}));

  GameMap edited;
  GameMap imported;
  testing::internal::CaptureStdout();
  ASSERT_EQ(make_edited_game_map(edit, edited), 0);
  ASSERT_EQ(import_tiled_folder(data, "", source_of(folder), imported), 0);
  (void)testing::internal::GetCapturedStdout();
  const std::span<const std::uint8_t> edited_file = game_map_file(edited);
  const std::span<const std::uint8_t> imported_file = game_map_file(imported);
  EXPECT_TRUE(std::equal(edited_file.begin(), edited_file.end(), imported_file.begin(),
                         imported_file.end()));
}

// From bytes, the folder's tiles.bmp goes into the same image as MAP.BIN: a repainted pixel
// lands in EGCTILES.BIN with "[1 tiles changed]", the maps as they were; no sheet, or the sheet
// as exported, leaves the tiles alone and prints nothing of them.
TEST(ImportTiledFolderWithTiles, PutsTheRepaintedTilesIntoTheSameImage) {
  std::vector<std::uint8_t> tiles_file = random_bytes(kEgcFileBytes, 3);
  const std::vector<std::uint8_t> map_file = random_bytes(kMapDataBytes, 4);
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  builder.add_file("MAP.BIN", map_file);
  builder.add_file("EGCTILES.BIN", tiles_file, FdiEntryOptions().with_fragments());
  const std::vector<std::uint8_t> image = builder.build();
  EditionBytes data;
  data.edition = GameEdition::kPc98;
  data.disk_image = image;
  data.disk_image_name = "game.fdi";

  Folder folder;
  testing::internal::CaptureStdout();
  ASSERT_EQ(export_tiled_folder(data,
                                [&folder](const TiledFile& file) {
                                  folder[file.name].assign(file.bytes.begin(), file.bytes.end());
                                  return 0;
                                }),
            0);
  (void)testing::internal::GetCapturedStdout();
  std::vector<std::uint8_t> sheet(folder[kSheetName].begin(), folder[kSheetName].end());

  // Pixel (0, 0) of tile 0, the high nibble of the first byte of the 4-bit sheet's top row
  // (stored last): another colour, its mark kept.
  const std::size_t top_left = std::size_t{118} + 127 * 256;
  const int old = sheet[top_left] >> 4;
  const int now = (old & 8) | ((old + 1) & 7);
  sheet[top_left] = static_cast<std::uint8_t>((sheet[top_left] & 0x0F) | now << 4);

  const auto run = [&](const std::vector<std::uint8_t>* with, std::string& out) {
    GameMap game_map;
    GameFile unused;
    testing::internal::CaptureStdout();
    const int changed =
        import_tiled_folder(data, "", source_of(folder), with, "tiles.bmp", game_map, unused);
    out = testing::internal::GetCapturedStdout();
    const std::span<const std::uint8_t> written = game_map_file(game_map);
    std::vector<std::uint8_t> read_tiles(kEgcFileBytes);
    std::vector<std::uint8_t> read_map(static_cast<std::size_t>(kMapDataBytes));
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_file_from_image(written, "w", "EGCTILES.BIN", read_tiles), 0);
    EXPECT_EQ(read_file_from_image(written, "w", "MAP.BIN", read_map), 0);
    (void)testing::internal::GetCapturedStdout();
    EXPECT_TRUE(read_map == map_file);
    return std::make_pair(changed, read_tiles);
  };
  std::string out;
  const auto [none, untouched] = run(nullptr, out);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(out, std::string(kTitles) + "[0 cells changed]\n");
  EXPECT_TRUE(untouched == tiles_file);
  const std::vector<std::uint8_t> as_exported(folder[kSheetName].begin(), folder[kSheetName].end());
  const auto [same, unchanged] = run(&as_exported, out);
  EXPECT_EQ(same, 0);
  EXPECT_EQ(out, std::string(kTitles) + "[0 cells changed]\n");
  EXPECT_TRUE(unchanged == tiles_file);

  const auto [one, repainted] = run(&sheet, out);
  EXPECT_EQ(one, 1);
  EXPECT_EQ(out, std::string(kTitles) + "[0 cells changed]\n[1 tiles changed]\n");
  // Bit 7 of the first byte of each plane of tile 0 (planes 0 to 3: values 8, 1, 2, 4).
  const int planes[4] = {8, 1, 2, 4};
  int index = 0;
  for (std::size_t p = 0; p < 4; ++p) {
    if ((repainted[p * 128] & 0x80) != 0) index |= planes[p];
  }
  EXPECT_EQ(index, now);
  for (std::size_t i = 0; i < tiles_file.size(); ++i) {
    if (i % 128 != 0 || i >= 512) {
      ASSERT_EQ(repainted[i], tiles_file[i]) << i;
    }
  }
}

}  // namespace
