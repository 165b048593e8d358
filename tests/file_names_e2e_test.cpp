// File and folder names beyond ASCII: a disk image, a data folder, a shape sheet, a folder of
// Tiled maps and the working folder named in Japanese or with accented letters, through all
// four programs. The
// maps are the ones that this build draws from ASCII names, byte for byte, and every message
// that carries a name prints it as the UTF-8 text it was given. Under Wine this tries the
// Windows programs' UTF-16 arguments, file calls and console output.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/run_program.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// One set of names, all in UTF-8 (or raw bytes, for Linux only).
struct Names {
  const char* what;
  const char* image;    // the PC-98 disk image
  const char* folder;   // the DOS data folder
  const char* sheet;    // the shape sheet that shapesheet writes
  const char* work;     // the folder the map tools run in, beside the image and data folder
  const char* missing;  // a name that nothing has
  bool bytes_only;      // not UTF-8: names are bytes on Linux, the Windows tools cannot take it
};

void PrintTo(const Names& names, std::ostream* os) {
  *os << names.what;
}

const Names kNames[] = {
    {"Japanese", "オルヴェイン.fdi", "オルヴェイン", "タイル.bmp", "地図", "ない", false},
    {"Accented", "Lünebürg.fdi", "Lünebürg", "Kachelblätter.bmp", "Karten für Zoë", "Brücke",
     false},
    // Latin-1 bytes, as an old Linux file system may hold them: opened as they stand.
    {"Latin1Bytes", "L\xfcneb\xfcrg.fdi", "L\xfcneb\xfcrg", "Kachelbl\xe4tter.bmp", "Karten",
     "Br\xfc"
     "cke",
     true},
};

const DemoFiles& demo_files() {
  static const DemoFiles files = make_demo_files();
  return files;
}

// The demo data under both editions' names in dir: image and folder.
void put_game_data(const fs::path& dir, const std::string& image, const std::string& folder) {
  const DemoFiles& files = demo_files();
  write_file(dir / image, files.disk_image);
  fs::create_directory(dir / folder);
  write_file(dir / folder / "MAP.BIN", files.map_file);
  write_file(dir / folder / "EGATILES.BIN", files.ega_tile_file);
}

enum class Program { kShapesheet, kFdmosaic, kDirmosaic, kMapedit };

Lines command_of(Program program) {
  switch (program) {
    case Program::kShapesheet:
      return tool_command("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH);
    case Program::kFdmosaic:
      return tool_command("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH);
    case Program::kMapedit:
      return tool_command("MAPEDIT_PROGRAM", MAPEDIT_BUILT_PATH);
    case Program::kDirmosaic:
      break;
  }
  return tool_command("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH);
}

ProgramResult run(Program program, const fs::path& dir, const Lines& args,
                  const std::string& stdin_text = "") {
  Lines command = command_of(program);
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, dir, stdin_text);
}

// A path from the folder a program runs in, as that program's platform writes it.
std::string joined(const std::string& directory, const std::string& name) {
  return directory + tool_directory_separator() + name;
}

// The four maps in dir, which must all be there.
std::array<Bytes, 4> maps_in(const fs::path& dir) {
  std::array<Bytes, 4> maps;
  for (std::size_t i = 0; i < kMapOutputFiles.size(); ++i)
    maps[i] = read_file(dir / kMapOutputFiles[i]);
  return maps;
}

// The maps that this build's own map tool (not the one under test) draws from the demo data
// under ASCII names: what every run below must write, byte for byte.
const std::array<Bytes, 4>& reference_maps(Program program) {
  static std::array<std::array<Bytes, 4>, 2> cache;
  std::array<Bytes, 4>& maps = cache[program == Program::kFdmosaic ? 0 : 1];
  if (maps[0].empty()) {
    const TempDir work;
    put_game_data(work.path(), "plain.fdi", "plain");
    const bool disk = program == Program::kFdmosaic;
    const ProgramResult result = run_program(
        disk ? Lines{FDMOSAIC_BUILT_PATH, "-d", "plain.fdi"} : Lines{DIRMOSAIC_BUILT_PATH, "plain"},
        work.path(), "");
    EXPECT_EQ(result.exit_status, 0) << result.out;
    maps = maps_in(work.path());
  }
  return maps;
}

void expect_maps(const fs::path& dir, Program program) {
  const std::array<Bytes, 4>& expected = reference_maps(program);
  for (std::size_t i = 0; i < kMapOutputFiles.size(); ++i) {
    SCOPED_TRACE(kMapOutputFiles[i]);
    ASSERT_TRUE(fs::exists(dir / kMapOutputFiles[i]));
    const Bytes written = read_file(dir / kMapOutputFiles[i]);
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(written == expected[i]);
  }
}

class FileNamesTest : public testing::TestWithParam<Names> {
 protected:
  void SetUp() override {
    if (GetParam().bytes_only && windows_tools()) {
      GTEST_SKIP() << "a name that is not UTF-8 has no UTF-16 form for the Windows programs";
    }
    put_game_data(work_.path(), GetParam().image, GetParam().folder);
  }

  const fs::path& dir() const { return work_.path(); }

 private:
  TempDir work_;
};

// The map tools run in a folder of that language and read the image and the data folder
// beside it, given as "..", separator, name.
TEST_P(FileNamesTest, MapToolsReadTheGameDataAndDrawTheSameMaps) {
  const Names& n = GetParam();
  const fs::path out = dir() / n.work;
  fs::create_directory(out);
  fs::create_directory(out / "disk");
  fs::create_directory(out / "directory");
  const std::string parent = joined("..", "..");

  const ProgramResult disk = run(Program::kFdmosaic, out / "disk", {"-d", joined(parent, n.image)});
  EXPECT_EQ(disk.exit_status, 0) << disk.out;
  EXPECT_EQ(split_lines(disk.out), kMapTitleLines);
  expect_maps(out / "disk", Program::kFdmosaic);

  const ProgramResult directory =
      run(Program::kDirmosaic, out / "directory", {joined(parent, n.folder)});
  EXPECT_EQ(directory.exit_status, 0) << directory.out;
  EXPECT_EQ(split_lines(directory.out), kMapTitleLines);
  expect_maps(out / "directory", Program::kDirmosaic);
}

// shapesheet writes a sheet of that name from either edition, and the map tools draw with it
// (-s) the very maps of the game's tiles; asked to replace it, shapesheet names it.
TEST_P(FileNamesTest, SheetIsWrittenReadAndAskedAbout) {
  const Names& n = GetParam();
  const std::string dos_sheet = std::string("EGA ") + n.sheet;

  const ProgramResult disk = run(Program::kShapesheet, dir(), {"-d", n.image, n.sheet});
  EXPECT_EQ(disk.exit_status, 0) << disk.out;
  EXPECT_EQ(split_lines(disk.out), Lines{"[60 tiles of 32 x 32]"});
  const ProgramResult directory = run(Program::kShapesheet, dir(), {"--data", n.folder, dos_sheet});
  EXPECT_EQ(directory.exit_status, 0) << directory.out;
  EXPECT_EQ(split_lines(directory.out), Lines{"[52 tiles of 16 x 16]"});

  const ProgramResult drawn = run(Program::kFdmosaic, dir(), {"-d", n.image, "-s", n.sheet});
  EXPECT_EQ(drawn.exit_status, 0) << drawn.out;
  expect_maps(dir(), Program::kFdmosaic);
  fs::create_directory(dir() / "dos");
  const ProgramResult dos_drawn = run(Program::kDirmosaic, dir() / "dos",
                                      {"-s", joined("..", dos_sheet), joined("..", n.folder)});
  EXPECT_EQ(dos_drawn.exit_status, 0) << dos_drawn.out;
  expect_maps(dir() / "dos", Program::kDirmosaic);

  const Bytes sheet = read_file(dir() / n.sheet);
  const ProgramResult declined = run(Program::kShapesheet, dir(), {"-d", n.image, n.sheet}, "n\n");
  EXPECT_EQ(declined.exit_status, 1);
  const std::string quoted = std::string("'").append(n.sheet).append("'");
  EXPECT_EQ(split_lines(declined.out),
            (Lines{"[60 tiles of 32 x 32]", quoted + " already exists",
                   "overwrite ? (Y or N): error: write bitmap file " + quoted}));
  EXPECT_EQ(read_file(dir() / n.sheet), sheet);
}

// mapedit exports both editions into a folder of that name and imports the maps back: the
// image and MAP.BIN come out byte for byte as they were, and a missing folder is named.
TEST_P(FileNamesTest, ContinentsGoToTiledAndBack) {
  const Names& n = GetParam();
  const std::string pc98 = std::string(n.sheet) + " PC-98";
  const std::string dos = std::string(n.sheet) + " DOS";
  const Bytes image = read_file(dir() / n.image);
  const Bytes map_file = read_file(dir() / n.folder / "MAP.BIN");

  const ProgramResult exported = run(Program::kMapedit, dir(), {"export", "-d", n.image, pc98});
  EXPECT_EQ(exported.exit_status, 0) << exported.out;
  EXPECT_EQ(split_lines(exported.out), kMapTitleLines);
  const ProgramResult dos_exported =
      run(Program::kMapedit, dir(), {"export", "--data", n.folder, dos});
  EXPECT_EQ(dos_exported.exit_status, 0) << dos_exported.out;
  EXPECT_TRUE(fs::exists(dir() / pc98 / "tiles.tsj"));
  EXPECT_TRUE(fs::exists(dir() / dos / "tiles.bmp"));

  Lines imported_lines = kMapTitleLines;
  imported_lines.insert(
      imported_lines.end(),
      {"[0 cells changed]", "[MAP.BIN in '" + std::string(n.image) + "' replaced]"});
  const ProgramResult imported =
      run(Program::kMapedit, dir(), {"import", "--overwrite", "-d", n.image, pc98});
  EXPECT_EQ(imported.exit_status, 0) << imported.out;
  EXPECT_EQ(split_lines(imported.out), imported_lines);
  const ProgramResult dos_imported =
      run(Program::kMapedit, dir(), {"import", "--overwrite", "--data", n.folder, dos});
  EXPECT_EQ(dos_imported.exit_status, 0) << dos_imported.out;
  EXPECT_EQ(read_file(dir() / n.image), image);
  EXPECT_EQ(read_file(dir() / n.folder / "MAP.BIN"), map_file);

  const ProgramResult missing = run(Program::kMapedit, dir(), {"import", "-d", n.image, n.missing});
  EXPECT_EQ(missing.exit_status, 1);
  const std::string first_map = joined(n.missing, kTiledMapFiles[0]);
  EXPECT_EQ(split_lines(missing.out),
            (Lines{kMapTitleLines[0], "error: open '" + first_map + "'"}));
  EXPECT_EQ(read_file(dir() / n.image), image);
}

// Messages that name a missing file or folder print the name as it was given.
TEST_P(FileNamesTest, MessagesCarryTheNames) {
  const Names& n = GetParam();
  const std::string missing = n.missing;
  const std::string image = joined(missing, n.image);
  const std::string sheet = joined(missing, n.sheet);
  struct Run {
    Program program;
    Lines args;
    Lines lines;
  };
  const Run runs[] = {
      {Program::kFdmosaic,
       {"-d", image},
       {"open error '" + image + "'", "error: read disk image '" + image + "'",
        "error: read shapes from disk image"}},
      {Program::kDirmosaic,
       {missing},
       {"error: open '" + joined(missing, "EGATILES.BIN") + "'", "error: read shapes"}},
      {Program::kFdmosaic,
       {"-d", n.image, "-s", sheet},
       {"error: open '" + sheet + "'", "error: read shape bitmap '" + sheet + "'"}},
      {Program::kShapesheet,
       {"--data", n.folder, sheet},
       {"[52 tiles of 16 x 16]", "error: open '" + sheet + "'",
        "error: write bitmap file '" + sheet + "'"}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.args.back());
    const ProgramResult result = run(r.program, dir(), r.args);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(split_lines(result.out), r.lines);
  }
  EXPECT_FALSE(fs::exists(dir() / n.missing));
}

INSTANTIATE_TEST_SUITE_P(Names, FileNamesTest, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<Names>& param_info) {
                           return std::string(param_info.param.what);
                         });

}  // namespace
