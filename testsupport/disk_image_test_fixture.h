#pragma once

// Test-only: opens FDI images made by FdiBuilder through files in a scratch directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "diskimage/disk_image.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

class DiskImageTest : public testing::Test {
 protected:
  void TearDown() override { free_disk_image(image_); }

  // Writes bytes as a file in the scratch directory and returns its path.
  std::string write_image(const std::vector<std::uint8_t>& bytes,
                          const std::string& name = "image.fdi") {
    const std::filesystem::path path = dir_.path() / name;
    write_file(path, bytes);
    return path.string();
  }

  // Opens the builder's image at the FDI volume offset, expecting success and silence.
  void open_built(const FdiBuilder& builder) {
    path_ = write_image(builder.build());
    testing::internal::CaptureStdout();
    const int result = open_disk_image(image_, path_.c_str(), kFdiHeaderSize);
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(result, 0);
  }

  TempDir dir_;
  std::string path_;
  DiskImage image_;
};

// Standard output printed while f runs.
template <typename F>
std::string captured_stdout(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Two records of one image: every field, the loaded bytes, the FAT and the sector marks.
inline void expect_same_image(const DiskImage& actual, const DiskImage& expected) {
  EXPECT_EQ(actual.volume_offset, expected.volume_offset);
  EXPECT_EQ(actual.image_length, expected.image_length);
  EXPECT_TRUE(actual.image_data == expected.image_data) << "the loaded bytes differ";
  EXPECT_EQ(actual.cluster_count, expected.cluster_count);
  EXPECT_EQ(actual.fat, expected.fat);
  const std::int32_t DiskImage::*fields[] = {
      &DiskImage::cylinders,        &DiskImage::heads,          &DiskImage::sectors_per_track,
      &DiskImage::sector_size,      &DiskImage::total_sectors,  &DiskImage::fat_start,
      &DiskImage::fat_sectors,      &DiskImage::root_dir_start, &DiskImage::root_dir_entries,
      &DiskImage::root_dir_sectors, &DiskImage::data_start,     &DiskImage::sectors_per_cluster};
  for (const auto field : fields)
    EXPECT_EQ(actual.*field, expected.*field);
  EXPECT_EQ(actual.container, expected.container);
  EXPECT_TRUE(actual.sector_marks.marks == expected.sector_marks.marks) << "the marks differ";
  EXPECT_EQ(actual.sector_marks.image_path, expected.sector_marks.image_path);
  EXPECT_EQ(actual.sector_marks.reported, expected.sector_marks.reported);
}

// n bytes of a pattern that differs from cluster to cluster and never repeats within one.
inline std::vector<std::uint8_t> pattern_bytes(std::size_t n, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251 + seed * 13) % 256);
  }
  return bytes;
}

inline std::string fdi_geometry_name(FdiGeometry geometry) {
  switch (geometry) {
    case FdiGeometry::k1232Sectors:
      return "Sectors1232";
    case FdiGeometry::k1440Sectors:
      return "Sectors1440";
    case FdiGeometry::k1280Sectors:
      return "Sectors1280";
  }
  return "Unknown";
}

inline const FdiGeometry kAllGeometries[] = {FdiGeometry::k1232Sectors, FdiGeometry::k1440Sectors,
                                             FdiGeometry::k1280Sectors};
