// The demo data from end to end: the generator writes the demo floppy image and data
// directory, both tools draw the eight maps from them, and outside programs check the result:
// ImageMagick decodes every map, mtools reads the floppy image, fsck.fat checks its volume,
// groff checks the manual pages.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "demo/continent_generator.h"
#include "demo/demo_files.h"
#include "demo/ega_tile_art.h"
#include "demo/egc_tile_art.h"
#include "testsupport/fdi_builder.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// The standard EGA colours.
constexpr std::array<Rgb, 16> kEgaColours = {{{0x00, 0x00, 0x00},
                                              {0x00, 0x00, 0xAA},
                                              {0x00, 0xAA, 0x00},
                                              {0x00, 0xAA, 0xAA},
                                              {0xAA, 0x00, 0x00},
                                              {0xAA, 0x00, 0xAA},
                                              {0xAA, 0x55, 0x00},
                                              {0xAA, 0xAA, 0xAA},
                                              {0x55, 0x55, 0x55},
                                              {0x55, 0x55, 0xFF},
                                              {0x55, 0xFF, 0x55},
                                              {0x55, 0xFF, 0xFF},
                                              {0xFF, 0x55, 0x55},
                                              {0xFF, 0x55, 0xFF},
                                              {0xFF, 0xFF, 0x55},
                                              {0xFF, 0xFF, 0xFF}}};

// The PC-98 digital eight colours, twice: the marked half looks the same.
constexpr std::array<Rgb, 8> kPc98Colours = {{{0x00, 0x00, 0x00},
                                              {0x00, 0x00, 0xFF},
                                              {0xFF, 0x00, 0x00},
                                              {0xFF, 0x00, 0xFF},
                                              {0x00, 0xFF, 0x00},
                                              {0x00, 0xFF, 0xFF},
                                              {0xFF, 0xFF, 0x00},
                                              {0xFF, 0xFF, 0xFF}}};

// Indexed by a map cell's code, 0 to 15; the value is the tile drawn for it. The two tables differ
// only for code 8, which is tile 52 from the disk image and tile 10 from the data directory.
constexpr std::array<std::uint8_t, 16> kDiskCellToTile = {0,  1,  2,  3,  4,  6,  7,  9,
                                                          52, 11, 12, 13, 14, 16, 17, 18};
constexpr std::array<std::uint8_t, 16> kDirectoryCellToTile = {0,  1,  2,  3,  4,  6,  7,  9,
                                                               10, 11, 12, 13, 14, 16, 17, 18};

const std::array<std::string, 4>& kMapFiles = kMapOutputFiles;

constexpr const char* kImageMagick = "/usr/bin/convert";

// The full path of a program found in PATH, or an empty path.
bool have_imagemagick() {
  // A file of this name is not enough, since another program can be installed as convert. The
  // version text has to name ImageMagick too, otherwise the pixel tests are skipped.
  if (!fs::exists(kImageMagick)) return false;
  const ProgramResult version = run_program({kImageMagick, "-version"}, fs::current_path(), "");
  return version.exit_status == 0 && version.out.find("ImageMagick") != std::string::npos;
}

// The generator's data and both tools' maps, made once for the whole suite.
class DemoDataTest : public ::testing::Test {
 protected:
  // GoogleTest calls this before the first test of a suite. The program results are only stored
  // here; the tests check the exit statuses and texts. The order matters: the generator's files
  // must exist before either tool runs, and the map folders before maps are moved or written into
  // them.
  static void SetUpTestSuite() {
    work_ = std::make_unique<TempDir>();
    const fs::path data = work_->path() / "demo-data";
    generator_ = run_program({MAKE_DEMO_DATA_BUILT_PATH, data.string()}, work_->path(), "");
    fs::create_directories(maps_dir("fdmosaic"));
    fs::create_directories(maps_dir("dirmosaic"));
    fdmosaic_ = run_program(tool_command("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH), data,
                            "");  // the default image name, in the current directory
    // fdmosaic leaves its maps in its current directory, the data folder. Both tools use the same
    // four file names, so these are moved to a folder of their own. fs::rename throws if a map is
    // missing.
    for (const std::string& name : kMapFiles) {
      fs::rename(data / name, maps_dir("fdmosaic") / name);
    }
    std::vector<std::string> dirmosaic = tool_command("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH);
    // The arguments go behind whatever words tool_command returned, as an environment variable can
    // name another command in place of the built program.
    dirmosaic.insert(dirmosaic.end(), {"--overwrite", (data / "data").string()});
    dirmosaic_ = run_program(dirmosaic, maps_dir("dirmosaic"), "");
  }

  // Ends the temporary folder with the suite. The path helpers below dereference work_, so they
  // may be called only between set-up and this point.
  static void TearDownTestSuite() { work_.reset(); }

  static fs::path data_dir() { return work_->path() / "demo-data"; }
  static fs::path maps_dir(const std::string& tool) { return work_->path() / "maps" / tool; }

  // Static because GoogleTest makes a new fixture object for each test, while the folder and the
  // program results have to last for the whole suite.
  static std::unique_ptr<TempDir> work_;
  static ProgramResult generator_;
  static ProgramResult fdmosaic_;
  static ProgramResult dirmosaic_;
};

std::unique_ptr<TempDir> DemoDataTest::work_;
ProgramResult DemoDataTest::generator_;
ProgramResult DemoDataTest::fdmosaic_;
ProgramResult DemoDataTest::dirmosaic_;

TEST_F(DemoDataTest, GeneratorWritesTheImageAndTheDataDirectory) {
  ASSERT_EQ(generator_.exit_status, 0) << generator_.out;
  // The 4096-byte FDI header plus a volume of 1261568 bytes, which is 1232 KiB.
  EXPECT_EQ(fs::file_size(data_dir() / "OV_Orvane.fdi"), 1265664u);
  EXPECT_EQ(fs::file_size(data_dir() / "data" / "MAP.BIN"), kMapBinBytes);
  EXPECT_EQ(fs::file_size(data_dir() / "data" / "EGATILES.BIN"), 6656u);

  // Every cell code appears somewhere, so the maps show every tile the tools draw.
  std::array<int, 16> uses{};
  // Counted over all the maps together, so a code missing from one map passes if another has it.
  // The codes index the 16 counters directly and must therefore stay within 0 to 15.
  for (const ContinentGrid& grid : make_demo_maps()) {
    for (const std::uint8_t code : grid.cells)
      ++uses[code];
  }
  for (std::size_t code = 0; code < uses.size(); ++code) {
    EXPECT_GT(uses[code], 0) << "cell code " << code;
  }
}

TEST_F(DemoDataTest, GeneratorOutputIsTheSameOnEveryRun) {
  // The second run writes to a different folder, so output that depended on the target path would
  // differ as well as output that depended on time or chance.
  TempDir again;
  ASSERT_EQ(
      run_program({MAKE_DEMO_DATA_BUILT_PATH, again.path().string()}, again.path(), "").exit_status,
      0);
  for (const char* file : {"OV_Orvane.fdi", "data/MAP.BIN", "data/EGATILES.BIN"}) {
    EXPECT_EQ(read_file(again.path() / file), read_file(data_dir() / file)) << file;
  }
}

TEST_F(DemoDataTest, BothToolsDrawAllFourContinents) {
  // The whole output is compared, so an extra message or an overwrite question would fail the
  // test, as would titles out of map order.
  const std::string titles =
      "[Lands of Maelis]\n[Lands of the Thornreach]\n[Lands of the Umbervale]\n"
      "[Lands of Skarrowmere]\n";
  EXPECT_EQ(fdmosaic_.exit_status, 0);
  EXPECT_EQ(fdmosaic_.out, titles);
  EXPECT_EQ(dirmosaic_.exit_status, 0);
  EXPECT_EQ(dirmosaic_.out, titles);
}

// One map as ImageMagick decodes it, against the colours that the generator's tiles and maps
// give through the tool's cell-to-tile table and its edition's palette.
struct MapCase {
  const char* tool;
  // Counted from 0 to index the maps and file names, but shown from 1: continent 0 prints as "map
  // 1".
  int continent;

  friend std::ostream& operator<<(std::ostream& out, const MapCase& c) {
    return out << c.tool << " map " << c.continent + 1;
  }
};

// A suite of its own to GoogleTest, so the inherited set-up runs again for it and fills the shared
// static members with a fresh folder and fresh maps.
class DemoMapPixelsTest : public DemoDataTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(DemoMapPixelsTest, EveryPixelHasTheExpectedColour) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kImageMagick;
  const MapCase& c = GetParam();
  const bool disk = std::string(c.tool) == "fdmosaic";
  const fs::path bmp = maps_dir(c.tool) / kMapFiles[static_cast<std::size_t>(c.continent)];
  ASSERT_TRUE(fs::exists(bmp)) << bmp;

  // Asks for bare pixels on standard output: three bytes each, red, green, blue, from the top row
  // down and with no header. An outside decoder thus settles the file's row order, palette and
  // pixel packing.
  const ProgramResult decoded =
      run_program({kImageMagick, bmp.string(), "-depth", "8", "rgb:-"}, work_->path(), "");
  ASSERT_EQ(decoded.exit_status, 0) << decoded.err;

  const TileSet tiles = disk ? make_egc_demo_tiles() : make_ega_demo_tiles();
  const ContinentGrid grid = make_demo_maps()[static_cast<std::size_t>(c.continent)];
  const auto& cell_to_tile = disk ? kDiskCellToTile : kDirectoryCellToTile;
  const int size = disk ? 32 : 16;
  const int width = 84 * size;
  const int height = 78 * size;
  // For the disk maps this is 2688 x 2496 x 3 = 20127744 bytes. It must be an ASSERT, because the
  // loop below indexes the decoded bytes without further checks.
  ASSERT_EQ(decoded.out.size(), static_cast<std::size_t>(width * height * 3));

  int wrong = 0;
  std::ostringstream first_wrong;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The division finds the cell and the remainder the pixel inside its tile. With 32-pixel
      // tiles, pixel (300, 70) lies in cell (9, 2) at (12, 6) of the tile, and its bytes start at
      // (70 * 2688 + 300) * 3 = 565380.
      const std::uint8_t tile = cell_to_tile[grid.at(x / size, y / size)];
      const std::uint8_t index = tiles[tile].at(x % size, y % size);
      // Disk tile indexes run past the eight colours, so they wrap: index 12 is colour 4, green.
      // The EGA index is used as it is.
      const Rgb want = disk ? kPc98Colours[index % 8u] : kEgaColours[index];
      const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)) *
                      3;
      // The output is held as char, which may be signed; without the casts 0xAA could come out
      // negative instead of 170.
      const Rgb got{static_cast<std::uint8_t>(decoded.out[at]),
                    static_cast<std::uint8_t>(decoded.out[at + 1]),
                    static_cast<std::uint8_t>(decoded.out[at + 2])};
      if (got.red != want.red || got.green != want.green || got.blue != want.blue) {
        // Every wrong pixel is counted but only the first is described, so a wrong palette gives
        // one readable failure instead of millions. The unary plus prints a channel as a number
        // rather than as a character.
        if (wrong++ == 0) {
          first_wrong << "(" << x << ", " << y << ") is " << +got.red << "," << +got.green << ","
                      << +got.blue << ", not " << +want.red << "," << +want.green << ","
                      << +want.blue;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first_wrong.str();
}

INSTANTIATE_TEST_SUITE_P(EightMaps, DemoMapPixelsTest,
                         ::testing::Values(MapCase{"fdmosaic", 0}, MapCase{"fdmosaic", 1},
                                           MapCase{"fdmosaic", 2}, MapCase{"fdmosaic", 3},
                                           MapCase{"dirmosaic", 0}, MapCase{"dirmosaic", 1},
                                           MapCase{"dirmosaic", 2}, MapCase{"dirmosaic", 3}),
                         [](const ::testing::TestParamInfo<MapCase>& param) {
                           return std::string(param.param.tool) + "_continent_" +
                                  std::to_string(param.param.continent + 1);
                         });

TEST_F(DemoDataTest, MtoolsListsAndCopiesBothFilesOfTheImage) {
  const fs::path mdir = find_program("mdir");
  const fs::path mcopy = find_program("mcopy");
  if (mdir.empty() || mcopy.empty()) GTEST_SKIP() << "mtools is not installed";
  // Lets mtools take the volume as it is, without its checks of the boot sector's geometry.
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  // The @@ suffix is mtools' notation for a byte offset into the image; it steps over the FDI
  // header to the boot sector.
  const std::string image = (data_dir() / "OV_Orvane.fdi").string() + "@@4096";

  const ProgramResult listing = run_program({mdir.string(), "-i", image, "::"}, work_->path(), "");
  ASSERT_EQ(listing.exit_status, 0) << listing.out << listing.err;
  // The name is padded to eight characters as mdir prints it, so the spaces are part of the match.
  // The size equals 4 maps of 84 x 78 cells at two cells to the byte.
  EXPECT_NE(listing.out.find("MAP      BIN     13104"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("EGCTILES BIN     30720"), std::string::npos) << listing.out;

  // What the generator put into the image.
  const DemoFiles files = make_demo_files();
  struct Copy {
    const char* name;
    // A reference into files, which must outlive the loop.
    const std::vector<std::uint8_t>& bytes;
  };
  for (const Copy& copy :
       {Copy{"MAP.BIN", files.map_file}, Copy{"EGCTILES.BIN", files.egc_tile_file}}) {
    const fs::path out = work_->path() / (std::string("copied-") + copy.name);
    // With -n mcopy does not stop to ask before it replaces a file.
    const ProgramResult result = run_program(
        {mcopy.string(), "-n", "-i", image, std::string("::") + copy.name, out.string()},
        work_->path(), "");
    ASSERT_EQ(result.exit_status, 0) << copy.name << result.out << result.err;
    EXPECT_EQ(read_file(out), copy.bytes) << copy.name;
  }
}

// fsck.fat, which changes nothing with -n, finds nothing to mend in the demo image's volume
// (the FDI file without its 4096-byte header): the boot sector names the label that the root
// directory holds.
TEST_F(DemoDataTest, FsckFatFindsTheImagesVolumeClean) {
  const fs::path fsck = find_program("fsck.fat");
  if (fsck.empty()) GTEST_SKIP() << "fsck.fat (Debian package dosfstools) is not installed";
  const std::vector<std::uint8_t> image = read_file(data_dir() / "OV_Orvane.fdi");
  // Needed before the subspan below, whose offset must not lie past the end of the data.
  ASSERT_GT(image.size(), kFdiHeaderBytes);
  const fs::path volume = work_->path() / "demo-volume.img";
  write_file(volume, std::span(image).subspan(kFdiHeaderBytes));
  const ProgramResult checked =
      run_program({fsck.string(), "-n", volume.string()}, work_->path(), "");
  // fsck.fat also reports errors that it could repair through a nonzero status, so 0 means it
  // found none.
  EXPECT_EQ(checked.exit_status, 0) << checked.out << checked.err;
}

// Every page the build configured: groff finds nothing to warn about, and the title line
// names the project's version.
TEST(ManualPageTest, GroffFindsNothingToWarnAboutAndTheVersionIsTheProjects) {
  std::vector<fs::path> pages;
  for (const fs::directory_entry& entry : fs::directory_iterator(MAN_PAGE_DIR)) {
    if (entry.path().extension() == ".1") pages.push_back(entry.path());
  }
  // The pages are also looked up by name, since the loops over the found pages would pass without
  // checking anything if the folder held none.
  for (const char* page : {"fdmosaic.1", "dirmosaic.1", "shapesheet.1", "mapedit.1"}) {
    EXPECT_TRUE(fs::exists(fs::path(MAN_PAGE_DIR) / page)) << page;
  }
  for (const fs::path& page : pages) {
    std::ifstream file(page);
    std::string title;
    std::getline(file, title);
    // The quotes are part of the search, so a longer version that merely begins with the same
    // digits does not match. A page that can't be read leaves the title empty and fails here.
    EXPECT_NE(title.find("\"mosaic " MOSAIC_VERSION "\""), std::string::npos)
        << page << ": " << title;
  }

  // Stands after the version checks because GTEST_SKIP leaves the test: without groff those have
  // still been made.
  const fs::path groff = find_program("groff");
  if (groff.empty()) GTEST_SKIP() << "groff is not installed";
  for (const fs::path& page : pages) {
    // -ww turns on all warnings and -z drops the formatted page. A warning need not change the
    // exit status, so the error output has to be empty as well.
    const ProgramResult result =
        run_program({groff.string(), "-man", "-ww", "-z", page.string()}, fs::current_path(), "");
    EXPECT_EQ(result.exit_status, 0) << page;
    EXPECT_EQ(result.err, "") << page;
    EXPECT_EQ(result.out, "") << page;
  }
}

}  // namespace
