#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "maprender/canvas.h"
#include "maprender/map_data.h"
#include "maprender/shape_set.h"

// Inputs shared by the benchmarks: the demo game data, made once per process, and a scratch
// folder under the system's temporary directory that is removed when the process ends.

[[nodiscard]] const DemoFiles& demo_files();

// MAP.BIN of the demo data, unpacked into the four continent maps.
[[nodiscard]] const MapData& demo_maps();

// The demo tile sets as the tools load them: 16 x 16 EGA tiles and 32 x 32 EGC tiles.
[[nodiscard]] ShapeSet demo_ega_shapes();
[[nodiscard]] ShapeSet demo_egc_shapes();

// A sheet of 16 x 4 tiles of the given size and bytes per pixel, filled with a fixed pattern.
[[nodiscard]] ShapeSet pattern_shapes(int tile_size, int bytes_per_pixel);

// A path in the scratch folder.
[[nodiscard]] std::filesystem::path scratch_path(const std::string& name);
