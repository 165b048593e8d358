#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// What a run of either tool is expected to read and write, written out here rather than
// taken from the tools' own tables, so that a change there shows up as a failing test.

// The size of MAP.BIN: four continent maps of 84 x 78 cells at 4 bits.
inline constexpr std::size_t kMapBinBytes = 13104;

// The four output files, in the order they are written.
inline const std::array<std::string, 4> kMapOutputFiles = {
    "ov.1.Lands_of_Maelis.bmp", "ov.2.Lands_of_the_Thornreach.bmp",
    "ov.3.Lands_of_the_Umbervale.bmp", "ov.4.Lands_of_Skarrowmere.bmp"};

// The Tiled maps that mapedit exports and imports, one per continent in the same order.
inline const std::array<std::string, 4> kTiledMapFiles = {
    "ov.1.Lands_of_Maelis.tmj", "ov.2.Lands_of_the_Thornreach.tmj",
    "ov.3.Lands_of_the_Umbervale.tmj", "ov.4.Lands_of_Skarrowmere.tmj"};

// The line announcing each continent before it is drawn, in the same order.
inline const std::vector<std::string> kMapTitleLines = {
    "[Lands of Maelis]", "[Lands of the Thornreach]", "[Lands of the Umbervale]",
    "[Lands of Skarrowmere]"};
