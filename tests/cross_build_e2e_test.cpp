// Another build of the tools, named by DIRMOSAIC_PROGRAM, FDMOSAIC_PROGRAM and MAPEDIT_PROGRAM
// (the Windows build under Wine, say), against this build's: on the demo data both write the
// same files, byte for byte (the four maps; mapedit's sheet, tileset and Tiled maps). Nothing
// to compare without another build, so then the test is skipped.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Tool {
  const char* name;
  const char* env_name;                // names the other build's command
  const char* built_path;              // this build's program
  std::vector<std::string> arguments;  // relative to a folder two levels below the work folder
  std::vector<std::string> outputs;    // relative to that folder
};

void PrintTo(const Tool& tool, std::ostream* os) {
  *os << tool.name;
}

const std::vector<std::string> kMaps(kMapOutputFiles.begin(), kMapOutputFiles.end());
const std::vector<std::string> kTiledFiles = {"tiled/tiles.bmp",
                                              "tiled/tiles.tsj",
                                              "tiled/ov.1.Lands_of_Maelis.tmj",
                                              "tiled/ov.2.Lands_of_the_Thornreach.tmj",
                                              "tiled/ov.3.Lands_of_the_Umbervale.tmj",
                                              "tiled/ov.4.Lands_of_Skarrowmere.tmj"};

const Tool kTools[] = {
    {"fdmosaic",
     "FDMOSAIC_PROGRAM",
     FDMOSAIC_BUILT_PATH,
     {"-d", "../../demo/OV_Orvane.fdi"},
     kMaps},
    {"dirmosaic", "DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH, {"../../demo/data"}, kMaps},
    {"mapedit",
     "MAPEDIT_PROGRAM",
     MAPEDIT_BUILT_PATH,
     {"export", "-d", "../../demo/OV_Orvane.fdi", "tiled"},
     kTiledFiles},
};

class CrossBuildTest : public testing::TestWithParam<Tool> {};

TEST_P(CrossBuildTest, BothBuildsWriteTheSameFiles) {
  const Tool& tool = GetParam();
  // With the variable unset, tool_command hands back the empty built path given here.
  const std::vector<std::string> other = tool_command(tool.env_name, "");
  if (other.front().empty()) {
    GTEST_SKIP() << "no other build to compare with: " << tool.env_name << " is not set";
  }
  const TempDir work;
  const ProgramResult generator =
      run_program({MAKE_DEMO_DATA_BUILT_PATH, (work.path() / "demo").string()}, work.path(), "");
  ASSERT_EQ(generator.exit_status, 0) << generator.out;

  const std::array<std::vector<std::string>, 2> commands = {
      std::vector<std::string>{tool.built_path}, other};
  const std::array<fs::path, 2> folders = {work.path() / "this" / tool.name,
                                           work.path() / "other" / tool.name};
  for (std::size_t build = 0; build < 2; ++build) {
    fs::create_directories(folders[build]);
    std::vector<std::string> command = commands[build];
    command.insert(command.end(), tool.arguments.begin(), tool.arguments.end());
    const ProgramResult result = run_program(command, folders[build], "");
    ASSERT_EQ(result.exit_status, 0) << command.front() << ":\n" << result.out << result.err;
  }

  for (const std::string& file : tool.outputs) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> mine = read_file(folders[0] / file);
    const std::vector<std::uint8_t> theirs = read_file(folders[1] / file);
    ASSERT_FALSE(mine.empty());
    ASSERT_EQ(theirs.size(), mine.size());
    std::size_t first = 0;
    while (first < mine.size() && mine[first] == theirs[first])
      ++first;
    EXPECT_EQ(first, mine.size()) << "first difference at byte " << first;
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, CrossBuildTest, testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<Tool>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
