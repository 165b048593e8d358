/*
 * Runs the parser over a table of argument lists and compares its return value, its exact standard
 * output and, for runs that go on, the resulting settings. Each table row becomes one named test
 * through the parameterised fixture, and starts from freshly defaulted settings, so rows don't
 * affect one another.
 */
#include "fdmosaic/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Spelled out in full, default disk name included, so that a change to that constant or to the
// layout of the text fails the help cases.
const char* const kUsage =
    "usage: fdmosaic [options]\n"
    "option:\n"
    "        -d|--disk|--orvane-disk DISK-IMG\n"
    "                                specify orvane disk\n"
    "                                read 'OV_Orvane.fdi' if not specified\n"
    "        -s|--shape SHAPES-BMP   read shape data from specified file\n"
    "           --overwrite          overwrite output files\n"
    "        -?|--help               print usage\n"
    "\n";

// The rows fill these fields by position, so reordering them breaks the table. A row may stop
// after output, and the remaining fields then expect the parser's defaults.
struct ParseCase {
  const char* name;
  std::vector<const char*> args;
  int result;
  std::string output;
  // Expected settings when the run goes on; a null shape path means none.
  const char* disk_image_path = "OV_Orvane.fdi";
  const char* shape_path = nullptr;
  int overwrite = 0;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

// Building a std::string from a null pointer is undefined, and comparing the raw pointers would
// test addresses, not text. The placeholder also keeps a null path distinct from an empty one.
std::string text_or_none(const char* text) {
  return text == nullptr ? "<none>" : text;
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesResultOutputAndSettings) {
  const ParseCase& c = GetParam();
  FdmosaicSettings settings;
  testing::internal::CaptureStdout();
  const int result = parse_command_line(c.args, settings);
  // Capture ends before the first expectation, so that failure reports aren't swallowed with the
  // parser's output.
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(output, c.output);
  // After a refusal the settings may be half filled: "-d a.fdi -?" has already stored a.fdi when
  // help ends the run.
  if (c.result == 0) {
    EXPECT_EQ(text_or_none(settings.disk_image_path), text_or_none(c.disk_image_path));
    EXPECT_EQ(text_or_none(settings.shape_path), text_or_none(c.shape_path));
    EXPECT_EQ(settings.overwrite, c.overwrite);
  }
}

// Values that look like options show that the argument after "-d" or "-s" is consumed: in "-d
// --overwrite" the second text becomes the disk path and overwrite stays 0.
const ParseCase kCases[] = {
    {"NoArguments", {}, 0, ""},
    {"Overwrite", {"--overwrite"}, 0, "", "OV_Orvane.fdi", nullptr, 1},
    {"ShortDisk", {"-d", "a.fdi"}, 0, "", "a.fdi"},
    {"LongDisk", {"--disk", "a.fdi"}, 0, "", "a.fdi"},
    {"OrvaneDisk", {"--orvane-disk", "dir/a.fdi"}, 0, "", "dir/a.fdi"},
    {"DiskTwiceLastWins", {"-d", "a.fdi", "--disk", "b.fdi"}, 0, "", "b.fdi"},
    {"DiskTakesAnOptionAsItsValue", {"-d", "--overwrite"}, 0, "", "--overwrite"},
    {"DiskTakesAnEmptyValue", {"-d", ""}, 0, "", ""},
    {"ShortShape", {"-s", "tiles.bmp"}, 0, "", "OV_Orvane.fdi", "tiles.bmp"},
    {"LongShapeTwice", {"--shape", "a.bmp", "--shape", "b.bmp"}, 0, "", "OV_Orvane.fdi", "b.bmp"},
    {"ShapeTakesHelpAsItsValue", {"-s", "-?"}, 0, "", "OV_Orvane.fdi", "-?"},
    {"AllTogether",
     {"--overwrite", "-s", "t.bmp", "--orvane-disk", "x.fdi"},
     0,
     "",
     "x.fdi",
     "t.bmp",
     1},
    {"DiskOptionLast", {"--overwrite", "-d"}, -1, "error: no disk image filename\n"},
    {"ShapeOptionLast", {"--shape"}, -1, "error: no shape bitmap filename\n"},
    {"NonOption", {"map.fdi"}, -1, "error: illegal parameter 'map.fdi'\n"},
    {"EmptyArgument", {""}, -1, "error: illegal parameter ''\n"},
    {"NonOptionAfterValidOption", {"--overwrite", "x"}, -1, "error: illegal parameter 'x'\n"},
    {"LoneHyphen", {"-"}, -1, "error: unknown option '-'\n"},
    {"OtherLetterCase", {"-D", "a.fdi"}, -1, "error: unknown option '-D'\n"},
    {"LongOtherLetterCase", {"--Overwrite"}, -1, "error: unknown option '--Overwrite'\n"},
    {"JoinedWithEquals", {"--disk=a.fdi"}, -1, "error: unknown option '--disk=a.fdi'\n"},
    {"ShortOptionsCombined", {"-ds", "a"}, -1, "error: unknown option '-ds'\n"},
    {"ShortHelp", {"-?"}, -1, kUsage},
    {"LongHelp", {"--help"}, -1, kUsage},
    {"HelpAfterValidOption", {"-d", "a.fdi", "-?"}, -1, kUsage},
    {"HelpStopsParsing", {"--help", "x", "-z"}, -1, kUsage},
    {"UnknownOptionBeforeHelp", {"-z", "-?"}, -1, "error: unknown option '-z'\n"},
    {"NonOptionBeforeHelp", {"x", "--help"}, -1, "error: illegal parameter 'x'\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& param_info) {
                           // GoogleTest makes this part of the test's name, so row names must be
                           // unique and hold only letters, digits or underscores.
                           return std::string(param_info.param.name);
                         });

}  // namespace
