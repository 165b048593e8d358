#include "edition/map_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "edition/cell_codes.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/floppy_builders.h"
#include "testsupport/random_bytes.h"
#include "testsupport/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where cell (x, y) of continent c lies in MAP.BIN as stored, written out from the file's
// layout: the file is one picture of 2 x 2 maps, 84 bytes a row, two cells a byte with the
// even column in the high nibble.
void set_in_file(Bytes& map_bin, int c, int x, int y, int code) {
  const auto at = static_cast<std::size_t>(((c / 2) * 78 + y) * 84 + (c % 2) * 42 + x / 2);
  const auto nibble = static_cast<unsigned>(code);
  map_bin[at] = static_cast<std::uint8_t>(x % 2 == 0 ? (map_bin[at] & 0x0Fu) | nibble << 4
                                                     : (map_bin[at] & 0xF0u) | nibble);
}

// Cells whose code differs between two MAP.BIN files.
int differing_cells(const Bytes& a, const Bytes& b) {
  int count = 0;
  for (std::size_t i = 0; i < 13104; ++i) {
    count += ((a[i] ^ b[i]) & 0xF0) != 0 ? 1 : 0;
    count += ((a[i] ^ b[i]) & 0x0F) != 0 ? 1 : 0;
  }
  return count;
}

// Game data of either edition with a known MAP.BIN, and the file that goes back with another
// MAP.BIN in its place.
struct Game {
  GameEdition edition;
  Bytes map_bin;
  Bytes file;  // the image, or the data directory's MAP.BIN
  FdiLayout layout{};
  std::vector<std::int32_t> map_clusters;  // the image's MAP.BIN, scattered

  [[nodiscard]] EditionBytes bytes() const {
    EditionBytes data;
    data.edition = edition;
    if (edition == GameEdition::kPc98) {
      data.disk_image = file;
      data.disk_image_name = "game.fdi";
    } else {
      data.map_file = file;
      data.map_file_name = "data/map.bin";
    }
    return data;
  }

  // The file as mapedit import leaves it with new_map_bin as MAP.BIN: in the image the
  // clusters of its chain hold the new bytes and every other byte is as it was; in a data
  // directory the bytes past the maps are kept.
  [[nodiscard]] Bytes with_map_bin(const Bytes& new_map_bin) const {
    Bytes result = file;
    if (edition == GameEdition::kDos) {
      std::copy(new_map_bin.begin(), new_map_bin.end(), result.begin());
      return result;
    }
    std::size_t position = 0;
    for (const std::int32_t cluster : map_clusters) {
      const std::size_t start = kFdiHeaderBytes + layout.cluster_offset(cluster);
      for (std::size_t i = 0;
           i < static_cast<std::size_t>(layout.cluster_size()) && position < new_map_bin.size();
           ++i) {
        result[start + i] = new_map_bin[position++];
      }
    }
    return result;
  }
};

Game pc98_game() {
  Game game{GameEdition::kPc98, random_bytes(13104, 21), {}, {}, {}};
  FdiBuilder builder(FdiGeometry::k1232Sectors);
  builder.add_file("EGCTILES.BIN", random_bytes(30720, 22));
  game.map_clusters =
      builder.add_file("MAP.BIN", game.map_bin, FdiEntryOptions().with_fragments()).clusters;
  builder.add_file("OTHER.BIN", random_bytes(3000, 23));
  game.file = builder.build();
  game.layout = builder.layout();
  return game;
}

Game dos_game() {
  Game game{GameEdition::kDos, random_bytes(13104, 24), {}, {}, {}};
  game.file = game.map_bin;
  const Bytes past_the_maps = random_bytes(9, 25);
  game.file.insert(game.file.end(), past_the_maps.begin(), past_the_maps.end());
  return game;
}

Bytes edited_file(const MapEdit& edit) {
  GameMap edited;
  EXPECT_EQ(make_edited_game_map(edit, edited), 0);
  const std::span<const std::uint8_t> file = game_map_file(edited);
  return Bytes(file.begin(), file.end());
}

// The changes that undo cells set in one batch: in reverse order, back to the codes before.
std::vector<CellChange> undoing(const std::vector<CellChange>& done) {
  std::vector<CellChange> undo(done.rbegin(), done.rend());
  for (CellChange& cell : undo)
    cell.after = cell.before;
  return undo;
}

struct EditCase {
  const char* name;
  std::vector<CellChange> cells;  // before is left for set_cells to fill
};

std::vector<EditCase> edit_cases() {
  std::vector<EditCase> cases;
  EditCase corners{"the corners of every continent", {}};
  for (int c = 0; c < 4; ++c) {
    for (const auto& [x, y] : {std::pair{0, 0}, {83, 0}, {0, 77}, {83, 77}}) {
      corners.cells.push_back({c, x, y, 0, (c * 4 + x + y) % 16});
    }
  }
  cases.push_back(corners);
  EditCase codes{"every code", {}};
  for (int code = 0; code < 16; ++code)
    codes.cells.push_back({code % 4, 40 + code, 39, 0, code});
  cases.push_back(codes);
  EditCase whole{"a whole continent", {}};
  for (int y = 0; y < 78; ++y) {
    for (int x = 0; x < 84; ++x)
      whole.cells.push_back({2, x, y, 0, 12});
  }
  cases.push_back(whole);
  cases.push_back({"one cell twice, and both cells of a byte",
                   {{3, 10, 20, 0, 5}, {3, 11, 20, 0, 6}, {3, 10, 20, 0, 7}}});
  return cases;
}

// Cells set in the edit make the file that mapedit import leaves for the same cells; the count
// of cells changed is the number that differ; undoing every batch gives back the bytes opened,
// and the edit never touches what it opened.
TEST(MapEdit, MakesTheFileOfTheCellsSetAndGivesBackTheOriginal) {
  for (const Game& game : {pc98_game(), dos_game()}) {
    for (EditCase c : edit_cases()) {
      SCOPED_TRACE(testing::Message()
                   << (game.edition == GameEdition::kPc98 ? "PC-98: " : "DOS: ") << c.name);
      MapEdit edit;
      testing::internal::CaptureStdout();
      ASSERT_EQ(open_map_edit(game.bytes(), edit), 0);
      EXPECT_EQ(edited_file(edit), game.file);

      Bytes expected_map_bin = game.map_bin;
      for (const CellChange& cell : c.cells) {
        set_in_file(expected_map_bin, cell.continent, cell.x, cell.y, cell.after);
      }
      ASSERT_EQ(set_cells(edit, c.cells), 0);
      EXPECT_EQ(changed_cell_count(edit), differing_cells(expected_map_bin, game.map_bin));
      EXPECT_EQ(edited_file(edit), game.with_map_bin(expected_map_bin));
      EXPECT_EQ(edited_file(edit), game.with_map_bin(expected_map_bin)) << "made a second time";
      for (const CellChange& cell : c.cells) {
        EXPECT_EQ(edited_cell_code(edit, cell.continent, cell.x, cell.y),
                  cell.continent == 3 && cell.x == 10 && cell.y == 20 ? 7 : cell.after);
      }

      std::vector<CellChange> undo = undoing(c.cells);
      ASSERT_EQ(set_cells(edit, undo), 0);
      EXPECT_EQ(changed_cell_count(edit), 0);
      EXPECT_EQ(edited_file(edit), game.file);
      EXPECT_EQ(edit.opened.file, game.edition == GameEdition::kDos ? game.file : game.map_bin);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
  }
}

TEST(MapEdit, RecordsTheCodeEachCellHadBeforeItWasSet) {
  const Game game = dos_game();
  MapEdit edit;
  ASSERT_EQ(open_map_edit(game.bytes(), edit), 0);
  const int first = edited_cell_code(edit, 1, 4, 5);
  std::vector<CellChange> cells = {{1, 4, 5, -1, (first + 1) % 16},
                                   {1, 4, 5, -1, (first + 2) % 16}};
  ASSERT_EQ(set_cells(edit, cells), 0);
  EXPECT_EQ(cells[0].before, first);
  EXPECT_EQ(cells[1].before, (first + 1) % 16);
  // A cell set to the code it has is no change.
  std::vector<CellChange> same = {{1, 4, 5, -1, first}};
  ASSERT_EQ(set_cells(edit, same), 0);
  EXPECT_EQ(changed_cell_count(edit), 0);
}

// A batch with one cell outside the maps, or a code that is none of the 16, changes nothing,
// not even the good cells before it.
TEST(MapEdit, RefusesABatchWithACellOutsideTheMaps) {
  const Game game = pc98_game();
  MapEdit edit;
  testing::internal::CaptureStdout();
  ASSERT_EQ(open_map_edit(game.bytes(), edit), 0);
  const CellChange bad_cells[] = {
      {-1, 0, 0, 0, 1}, {4, 0, 0, 0, 1},  {0, -1, 0, 0, 1}, {0, 84, 0, 0, 1},
      {0, 0, -1, 0, 1}, {0, 0, 78, 0, 1}, {0, 0, 0, 0, -1}, {0, 0, 0, 0, 16},
  };
  const int code = edited_cell_code(edit, 0, 1, 1);
  for (const CellChange& bad : bad_cells) {
    std::vector<CellChange> cells = {{0, 1, 1, 99, (code + 1) % 16}, bad};
    EXPECT_EQ(set_cells(edit, cells), -1);
    EXPECT_EQ(cells[0].before, 99);
    EXPECT_EQ(edit.maps, edit.original);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(edited_cell_code(edit, 4, 0, 0), -1);
  EXPECT_EQ(edited_cell_code(edit, 0, 84, 0), -1);
}

TEST(MapEdit, ReplacingTheMapsHandsBackEveryCellThatChanged) {
  const Game game = dos_game();
  MapEdit edit;
  ASSERT_EQ(open_map_edit(game.bytes(), edit), 0);
  const int painted_code = (edited_cell_code(edit, 0, 3, 3) + 1) % 16;
  std::vector<CellChange> painted = {{0, 3, 3, 0, painted_code}};
  ASSERT_EQ(set_cells(edit, painted), 0);

  MapData next = edit.maps;
  const std::vector<CellChange> expected = {
      {0, 3, 3, painted_code, painted[0].before},  // the painted cell, back to its code
      {1, 0, 0, edited_cell_code(edit, 1, 0, 0), (edited_cell_code(edit, 1, 0, 0) + 3) % 16},
      {3, 83, 77, edited_cell_code(edit, 3, 83, 77), (edited_cell_code(edit, 3, 83, 77) + 1) % 16},
  };
  for (const CellChange& cell : expected) {
    set_cell_code(
        std::span<std::uint8_t, kMapBytes>(next.data() + cell.continent * kMapBytes, kMapBytes),
        cell.x, cell.y, cell.after);
  }
  std::vector<CellChange> changes;
  replace_maps(edit, next, changes);
  ASSERT_EQ(changes.size(), expected.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].continent, expected[i].continent) << i;
    EXPECT_EQ(changes[i].x, expected[i].x) << i;
    EXPECT_EQ(changes[i].y, expected[i].y) << i;
    EXPECT_EQ(changes[i].before, expected[i].before) << i;
    EXPECT_EQ(changes[i].after, expected[i].after) << i;
  }
  EXPECT_EQ(edit.maps, next);
  EXPECT_EQ(changed_cell_count(edit), 2);
}

// A painted cell takes exactly the code chosen, and an import gives a cell the lowest code that
// draws its tile: the two agree only while no two codes of an edition draw one tile.
TEST(MapEdit, EachCodeIsTheOneAnImportGivesForItsTile) {
  for (const GameEdition edition : {GameEdition::kPc98, GameEdition::kDos}) {
    const CellToTile& table = *edition_traits(edition).cell_to_tile;
    for (int code = 0; code < 16; ++code) {
      EXPECT_EQ(code_for_tile(table, table[static_cast<std::size_t>(code)]), code)
          << (edition == GameEdition::kPc98 ? "PC-98" : "DOS") << " code " << code;
    }
  }
}

// An edit opens as mapedit import opens the data, from host files as from bytes, and refuses
// what could not go back with its lines.
TEST(OpenMapEdit, OpensAsMapeditImportDoes) {
  const Game pc98 = pc98_game();
  const TempDir work;
  const std::string image = (work.path() / "game.fdi").string();
  write_file(image, pc98.file);
  MapEdit from_files;
  ASSERT_EQ(open_map_edit(EditionFiles{GameEdition::kPc98, image.c_str(), nullptr}, from_files), 0);
  EXPECT_EQ(edited_file(from_files), pc98.file);
  MapData maps{};
  std::copy(pc98.map_bin.begin(), pc98.map_bin.end(), maps.begin());
  ASSERT_EQ(unpack_map_data(maps), 0);
  EXPECT_EQ(from_files.original, maps);
  EXPECT_EQ(from_files.maps, maps);

  const Bytes volume(pc98.file.begin() + kFdiHeaderBytes, pc98.file.end());
  // A D88 image goes back in its own container; one whose header marks it write-protected
  // is refused as mapedit import refuses it.
  Bytes d88 = build_d88(disk_from_volume(volume, pc98.layout));
  EditionBytes data;
  data.disk_image = d88;
  data.disk_image_name = "game.d88";
  MapEdit edit;
  ASSERT_EQ(open_map_edit(data, edit), 0);
  EXPECT_EQ(edited_file(edit), d88);
  d88[0x1A] = 0x10;  // the header's write-protect flag
  data.disk_image = d88;
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_map_edit(data, edit), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error: 'game.d88' is write-protected (its D88 header says so)\n");

  EditionBytes short_map;
  short_map.edition = GameEdition::kDos;
  const Bytes cut = random_bytes(13103, 26);
  short_map.map_file = cut;
  short_map.map_file_name = "MAP.BIN";
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_map_edit(short_map, edit), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error: read 'MAP.BIN'\nerror: read map data\n");
}

}  // namespace
