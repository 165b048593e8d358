#include "maprender/map_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Input byte at file position p: p modulo a prime, so that no two of the 42-byte blocks
// compared below look alike by accident.
MapData numbered_map_file() {
  MapData data{};
  for (std::size_t p = 0; p < data.size(); ++p)
    data[p] = static_cast<std::uint8_t>(p % 251);
  return data;
}

struct BlockCase {
  std::size_t unpacked_offset;
  std::size_t file_offset;
};

TEST(UnpackMapData, MovesEachQuadrantRowToItsMap) {
  const MapData input = numbered_map_file();
  MapData data = input;
  testing::internal::CaptureStdout();
  ASSERT_EQ(unpack_map_data(data), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  const BlockCase blocks[] = {
      {0, 0},          // map 0 row 0
      {42, 84},        // map 0 row 1
      {3276, 42},      // map 1 row 0
      {6552, 6552},    // map 2 row 0
      {9828, 6594},    // map 3 row 0
      {13062, 13062},  // map 3 row 77, the file's last 42 bytes
  };
  for (const BlockCase& block : blocks) {
    for (std::size_t b = 0; b < 42; ++b) {
      EXPECT_EQ(data[block.unpacked_offset + b], input[block.file_offset + b])
          << "unpacked byte " << block.unpacked_offset + b;
    }
  }
  // And every byte by the file layout: row y of map i at file row (i / 2) * 78 + y, half i % 2.
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t y = 0; y < 78; ++y) {
      for (std::size_t b = 0; b < 42; ++b) {
        ASSERT_EQ(data[i * 3276 + y * 42 + b], input[((i / 2) * 78 + y) * 84 + (i % 2) * 42 + b])
            << "map " << i << " row " << y << " byte " << b;
      }
    }
  }
}

TEST(UnpackMapData, RefusesOtherLengthsAndLeavesTheBufferAlone) {
  for (const std::size_t length : {std::size_t{13103}, std::size_t{13105}, std::size_t{0}}) {
    std::vector<std::uint8_t> data(length);
    for (std::size_t p = 0; p < length; ++p)
      data[p] = static_cast<std::uint8_t>(p * 7);
    const std::vector<std::uint8_t> before = data;
    testing::internal::CaptureStdout();
    EXPECT_EQ(unpack_map_data(data), -1) << length;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: data size mismatch\n") << length;
    EXPECT_EQ(data, before) << length;
  }
}

TEST(PackMapData, PutsEveryMapRowBackWhereUnpackingTookItFrom) {
  const MapData input = numbered_map_file();
  MapData data = input;
  ASSERT_EQ(unpack_map_data(data), 0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(pack_map_data(data), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(data, input);

  // Map 1 row 0 is the right half of the file's first row.
  MapData maps{};
  maps[3276] = 0xAB;
  ASSERT_EQ(pack_map_data(maps), 0);
  EXPECT_EQ(maps[42], 0xAB);
  EXPECT_EQ(maps[3276], 0);
}

TEST(PackMapData, RefusesOtherLengthsAndLeavesTheBufferAlone) {
  std::vector<std::uint8_t> data(13103, 0x5A);
  testing::internal::CaptureStdout();
  EXPECT_EQ(pack_map_data(data), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: data size mismatch\n");
  EXPECT_EQ(data, std::vector<std::uint8_t>(13103, 0x5A));
}

TEST(CellCode, ReadsAndReplacesOneNibbleOfTheSharedByte) {
  struct Case {
    int x;
    int y;
    std::size_t byte;
    std::uint8_t after;  // the byte, 0x5A before, once the cell holds code 0xC
  };
  const Case cases[] = {
      {0, 0, 0, 0xCA},       // even column: high nibble
      {1, 0, 0, 0x5C},       // odd column: low nibble
      {83, 0, 41, 0x5C},     // last column of a row
      {2, 1, 43, 0xCA},      // rows are 42 bytes
      {83, 77, 3275, 0x5C},  // the map's last cell
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, kMapBytes> map{};
    map[c.byte] = 0x5A;
    EXPECT_EQ(cell_code(map, c.x, c.y), c.x % 2 == 0 ? 5 : 0xA) << c.x << "," << c.y;
    set_cell_code(map, c.x, c.y, 0xC);
    EXPECT_EQ(map[c.byte], c.after) << c.x << "," << c.y;
    EXPECT_EQ(cell_code(map, c.x, c.y), 0xC);
    map[c.byte] = 0;
    EXPECT_EQ(map, (std::array<std::uint8_t, kMapBytes>{})) << "another byte changed";
  }
}

TEST(ContinentMap, PointsAtTheUnpackedMapOfEachContinent) {
  MapData data{};
  for (int i = 0; i < kContinentCount; ++i) {
    EXPECT_EQ(continent_map(data, i).data(), data.data() + i * 3276);
  }
}

TEST(Continents, NameTheFourOutputFilesInOrder) {
  ASSERT_EQ(continents.size(), 4u);
  const char* const names[][2] = {
      {"ov.1.Lands_of_Maelis.bmp", "Lands of Maelis"},
      {"ov.2.Lands_of_the_Thornreach.bmp", "Lands of the Thornreach"},
      {"ov.3.Lands_of_the_Umbervale.bmp", "Lands of the Umbervale"},
      {"ov.4.Lands_of_Skarrowmere.bmp", "Lands of Skarrowmere"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string(continents[i].file_name), names[i][0]);
    EXPECT_EQ(std::string(continents[i].title), names[i][1]);
  }
}

}  // namespace
