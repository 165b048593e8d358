#pragma once

#include <span>
#include <vector>

#include "edition/edition.h"
#include "edition/game_map.h"
#include "maprender/map_data.h"

// The four continent maps edited in memory, cell by cell: MAP.BIN opened from the game data and
// kept as it was, the maps as they stand now, and, on demand, the game file of the current maps
// exactly as mapedit import writes it back (the disk image, or MAP.BIN).

struct MapEdit {
  GameMap opened;      // MAP.BIN as opened, and the disk image holding it; never changed
  MapData original{};  // its four maps, unpacked
  MapData maps{};      // the current maps
};

// One cell of a continent's map and its code before and after a change: continent 0 to 3, x
// 0 to 83, y 0 to 77, codes 0 to 15.
struct CellChange {
  int continent = 0;
  int x = 0;
  int y = 0;
  int before = 0;
  int after = 0;
};

// Opens an edit of the game data's maps, from host files or from bytes, as mapedit import
// opens them: MAP.BIN loaded, checked that it can go back where it came from, and unpacked.
// Returns 0, or -1 after messages.
[[nodiscard]] int open_map_edit(const EditionFiles& files, MapEdit& edit);
[[nodiscard]] int open_map_edit(const EditionBytes& data, MapEdit& edit);

// Sets each cell in order to its after code and records the code it had in before, so that
// the same changes set in reverse order with before and after swapped undo them. Every cell is
// checked first: -1 (with no message, for the cells come from the program and never from a
// file) when one lies outside the maps or a code is not one of the 16, and nothing is changed.
// Returns 0 otherwise.
[[nodiscard]] int set_cells(MapEdit& edit, std::span<CellChange> cells);

// Puts maps in place of the current maps and hands back, map by map and row by row, each cell
// whose code that changes. Cannot fail but for memory (std::bad_alloc).
void replace_maps(MapEdit& edit, const MapData& maps, std::vector<CellChange>& changes);

// The code of a cell of the current maps; -1 for a cell outside them.
[[nodiscard]] int edited_cell_code(const MapEdit& edit, int continent, int x, int y);

// How many cells of the current maps differ from the maps as opened: mapedit import's
// "[N cells changed]" for the same cells changed in a Tiled export of the data as opened.
[[nodiscard]] int changed_cell_count(const MapEdit& edit);

// The game file of the current maps: a copy of MAP.BIN as opened with the current maps stored
// into it, whose game_map_file is then what goes back where it came from. With no cell
// changed, those are the bytes that were opened. Returns 0, or -1 after messages.
[[nodiscard]] int make_edited_game_map(const MapEdit& edit, GameMap& edited);
