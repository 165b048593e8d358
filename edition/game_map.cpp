#include "edition/game_map.h"

#include <algorithm>

#include "edition/edition_error.h"

int load_game_map(const EditionFiles& files, GameMap& game_map) {
  return load_game_file(files, kMapFileName, game_map);
}

int load_game_map(const EditionBytes& data, GameMap& game_map) {
  return load_game_file(data, kMapFileName, game_map);
}

int unpack_game_map(const GameMap& game_map, MapData& maps) {
  std::copy_n(game_map.file.begin(), kMapDataBytes, maps.begin());
  return unpack_map_data(maps);
}

int store_game_map(GameMap& game_map, const MapData& maps) {
  MapData packed = maps;
  if (pack_map_data(packed) < 0) return kEditionError;
  return store_game_file(game_map, kMapFileName, packed);
}

std::span<const std::uint8_t> game_map_file(const GameMap& game_map) {
  return written_game_file(game_map);
}

int save_game_map(const GameMap& game_map) {
  return save_game_file(game_map);
}
