#include "diskimage/disk_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes bytes to a file in a directory of its own, removed with the fixture.
class DiskImageFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("diskimage_test_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write_file(const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = dir_ / "image.fdi";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  std::filesystem::path dir_;
};

TEST_F(DiskImageFileTest, OpensBlankImageOfEachLength) {
  const std::int32_t lengths[] = {4096 + 0x134000, 4096 + 0xB4000, 4096 + 0xA0000};
  const std::int32_t counts[] = {1221, 713, 634};
  for (int i = 0; i < 3; ++i) {
    const std::string path =
        write_file(std::vector<std::uint8_t>(static_cast<std::size_t>(lengths[i])));
    DiskImage image;
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_disk_image(image, path.c_str(), 4096), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(image.cluster_count, counts[i]);
    EXPECT_EQ(image.fat.size(), static_cast<std::size_t>(counts[i] + 2));
    free_disk_image(image);
    EXPECT_TRUE(image.image_data.empty());
  }
}

}  // namespace
