/*
 * Runs parse_command_line over a table of argument lists and compares the result, the exact text
 * on standard output and, when the run is to go on, the settings. Each row of the table becomes a
 * test of its own, named after the row. The rows cover the defaults, the free order of options,
 * values that look like options, and which error wins when a list holds several.
 */
#include "mapedit/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Written out in full, with the default image's name as a literal, so that a change to the usage
// text or to kDefaultDiskImage shows up as a failure here.
const char* const kUsage =
    "usage: mapedit export|import [options] FOLDER\n"
    "option:\n"
    "        -d|--disk DISK-IMG       the continents of this orvane disk\n"
    "                                read 'OV_Orvane.fdi' if not specified\n"
    "           --data DATA-PATH     the continents of MAP.BIN in DATA-PATH instead\n"
    "           --overwrite          overwrite files without asking\n"
    "        -?|--help               print usage\n"
    "\n"
    "export: write the four continents as Tiled maps into FOLDER\n"
    "import: write the Tiled maps of FOLDER back into MAP.BIN, and a repainted\n"
    "        tiles.bmp into the game's tiles\n";

constexpr const char* kTwoEditions = "error: both a disk image and a data path given\n";
constexpr MapeditAction kExport = MapeditAction::kExport;
constexpr MapeditAction kImport = MapeditAction::kImport;

// One command line and what it must give. The name becomes part of the test's name, so it has to
// be unique and made of letters and digits. The defaults of the later fields repeat those of
// MapeditSettings as literals, which lets a row stop at the last field it cares about.
struct ParseCase {
  const char* name;
  std::vector<const char*> args;
  int result;
  std::string output;
  // Expected settings when the run goes on; a null text means none.
  MapeditAction action = kExport;
  const char* folder = nullptr;
  const char* disk_image_path = "OV_Orvane.fdi";
  const char* data_path = nullptr;
  int overwrite = 0;
};

// googletest finds this overload by argument-dependent lookup and shows the row's name in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

// Makes texts comparable by content and not by pointer, and null as well: a std::string must not
// be built from a null pointer.
std::string text_or_none(const char* text) {
  return text == nullptr ? "<none>" : text;
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesResultOutputAndSettings) {
  const ParseCase& c = GetParam();
  MapeditSettings settings;
  testing::internal::CaptureStdout();
  const int result = parse_command_line(c.args, settings);
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(output, c.output);
  // After a failure the settings hold whatever was read before the error, so they are compared
  // only on success.
  if (c.result == 0) {
    EXPECT_EQ(settings.action, c.action);
    EXPECT_EQ(text_or_none(settings.folder), text_or_none(c.folder));
    EXPECT_EQ(text_or_none(settings.disk_image_path), text_or_none(c.disk_image_path));
    EXPECT_EQ(text_or_none(settings.data_path), text_or_none(c.data_path));
    EXPECT_EQ(settings.overwrite, c.overwrite);
  }
}

// In DiskTakesAnOptionAsItsValue, "-d" consumes "--data" as the image's name, which leaves "m" as
// the folder and data_path null. Rows with a negative result end at the output, as their settings
// aren't looked at.
const ParseCase kCases[] = {
    // The disk image by default; options anywhere, the command before the folder.
    {"Export", {"export", "maps"}, 0, "", kExport, "maps"},
    {"Import", {"import", "maps"}, 0, "", kImport, "maps"},
    {"Disk", {"export", "-d", "a.fdi", "m"}, 0, "", kExport, "m", "a.fdi"},
    {"LongDiskFirst", {"--disk", "a.fdi", "import", "m"}, 0, "", kImport, "m", "a.fdi"},
    {"DiskTakesAnOptionAsItsValue", {"export", "-d", "--data", "m"}, 0, "", kExport, "m", "--data"},
    {"Data", {"import", "m", "--data", "game"}, 0, "", kImport, "m", "OV_Orvane.fdi", "game"},
    {"DataTwiceLastWins",
     {"export", "--data", "a", "--data", "b", "m"},
     0,
     "",
     kExport,
     "m",
     "OV_Orvane.fdi",
     "b"},
    {"Overwrite", {"import", "--overwrite", "m"}, 0, "", kImport, "m", "OV_Orvane.fdi", nullptr, 1},
    // A folder may be named like a command once the command is given.
    {"FolderNamedImport", {"export", "import"}, 0, "", kExport, "import"},

    // Errors, in the order of the arguments.
    {"NoArguments", {}, -1, "error: no command: export or import\n"},
    {"OptionsOnly", {"--overwrite"}, -1, "error: no command: export or import\n"},
    {"UnknownCommand", {"draw", "m"}, -1, "error: unknown command 'draw'\n"},
    {"CommandInOtherCase", {"Export", "m"}, -1, "error: unknown command 'Export'\n"},
    {"NoFolder", {"import", "--data", "d"}, -1, "error: no folder\n"},
    {"TwoFolders", {"export", "a", "b"}, -1, "error: illegal parameter 'b'\n"},
    {"EmptyFolder", {"export", ""}, -1, "error: illegal parameter ''\n"},
    {"DiskOptionLast", {"export", "m", "-d"}, -1, "error: no disk image filename\n"},
    {"DataOptionLast", {"export", "m", "--data"}, -1, "error: no data path\n"},
    {"DiskThenData", {"export", "-d", "a.fdi", "--data", "d", "m"}, -1, kTwoEditions},
    {"DataThenDisk", {"--data", "d", "--disk", "a.fdi", "-?"}, -1, kTwoEditions},
    {"OrvaneDiskIsNoOptionHere",
     {"export", "--orvane-disk", "a.fdi", "m"},
     -1,
     "error: unknown option '--orvane-disk'\n"},
    {"JoinedWithEquals", {"export", "--data=d", "m"}, -1, "error: unknown option '--data=d'\n"},
    {"ShortHelp", {"-?"}, -1, kUsage},
    {"LongHelpAfterValidArguments", {"import", "m", "--help"}, -1, kUsage},
    {"UnknownOptionBeforeHelp", {"-z", "-?"}, -1, "error: unknown option '-z'\n"},
};

// Without this function the tests would be numbered, and a failure would not tell which row it
// came from.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
