/*
 * Keeps the maps as unpacked at opening beside the maps as they stand now. Opening fills both;
 * set_cells and replace_maps then write only the current maps, and changed_cell_count compares the
 * two. make_edited_game_map stores the current maps into a copy of opened, so an edit can go on
 * afterwards.
 */
#include "edition/map_edit.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "edition/edition_error.h"
#include "platform/memory_exhausted.h"

namespace {

constexpr int kCellCodes = 16;

// Does not check continent, so set_cells runs in_maps over the whole batch first. Continent 2
// starts at byte 2 * 3276 = 6552.
std::span<std::uint8_t, kMapBytes> map_of(MapData& maps, int continent) {
  return std::span<std::uint8_t, kMapBytes>(
      maps.data() + static_cast<std::size_t>(continent) * kMapBytes, kMapBytes);
}

bool in_maps(int continent, int x, int y) {
  return continent >= 0 && continent < kContinentCount && x >= 0 && x < kMapColumns && y >= 0 &&
         y < kMapRows;
}

// Opens the edit alike from host files or from bytes.
template <typename GameData>
int open_from(const GameData& data, MapEdit& edit) {
  // The chain stops at the first step that fails, and maps is then not assigned.
  if (load_game_map(data, edit.opened) < 0 || check_write_back(edit.opened) < 0 ||
      unpack_game_map(edit.opened, edit.original) < 0) {
    return kEditionError;
  }
  edit.maps = edit.original;
  return 0;
}

}  // namespace

int open_map_edit(const EditionFiles& files, MapEdit& edit) {
  return open_from(files, edit);
}

int open_map_edit(const EditionBytes& data, MapEdit& edit) {
  return open_from(data, edit);
}

int set_cells(MapEdit& edit, std::span<CellChange> cells) {
  for (const CellChange& cell : cells) {
    if (!in_maps(cell.continent, cell.x, cell.y) || cell.after < 0 || cell.after >= kCellCodes) {
      return kEditionError;
    }
  }
  for (CellChange& cell : cells) {
    const std::span<std::uint8_t, kMapBytes> map = map_of(edit.maps, cell.continent);
    // Read inside the setting loop, so a cell listed twice records the earlier change: a cell
    // holding 2 and set to 5, then 7, records 2, then 5.
    cell.before = cell_code(map, cell.x, cell.y);
    set_cell_code(map, cell.x, cell.y, cell.after);
  }
  return 0;
}

void replace_maps(MapEdit& edit, const MapData& maps, std::vector<CellChange>& changes) {
  for (int continent = 0; continent < kContinentCount; ++continent) {
    const std::span<const std::uint8_t, kMapBytes> now = continent_map(edit.maps, continent);
    const std::span<const std::uint8_t, kMapBytes> next = continent_map(maps, continent);
    for (int y = 0; y < kMapRows; ++y) {
      for (int x = 0; x < kMapColumns; ++x) {
        const int before = cell_code(now, x, y);
        const int after = cell_code(next, x, y);
        if (before != after) changes.push_back({continent, x, y, before, after});
      }
    }
  }
  // Assigned last because now views edit.maps, and because a push_back that throws then leaves the
  // current maps as they were. changes is appended to, not cleared.
  edit.maps = maps;
}

int edited_cell_code(const MapEdit& edit, int continent, int x, int y) {
  if (!in_maps(continent, x, y)) return -1;
  return cell_code(continent_map(edit.maps, continent), x, y);
}

int changed_cell_count(const MapEdit& edit) {
  int changed = 0;
  for (std::size_t i = 0; i < edit.maps.size(); ++i) {
    // A byte holds two cells, so each nibble counts by itself: 0x5A against 0x5C gives 0x06, one
    // cell.
    const unsigned differ = static_cast<unsigned>(edit.maps[i] ^ edit.original[i]);
    changed += ((differ & 0xF0u) != 0 ? 1 : 0) + ((differ & 0x0Fu) != 0 ? 1 : 0);
  }
  return changed;
}

int make_edited_game_map(const MapEdit& edit, GameMap& edited) {
  try {
    edited = edit.opened;
  } catch (const std::bad_alloc&) {
    print_memory_exhausted();
    return kEditionError;
  }
  return store_game_map(edited, edit.maps);
}
