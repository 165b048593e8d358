/*
 * Checks the command line parser through a table: one parameterized test runs parse_command_line
 * on the arguments of a row and compares the return value, the whole of standard output and, for a
 * run that goes on, the resulting settings. A row therefore covers warnings and silence as well as
 * errors. New behaviour is covered by adding a row; the test body changes only when the settings
 * gain a field.
 */
#include "shapesheet/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The expected help text is written out in full, the default disk image's name included, rather
// than built from kDefaultDiskImage: a change of that constant or of the wording fails the help
// cases until this text is changed too.
const char* const kUsage =
    "usage: shapesheet [export] [options] OUTPUT-BMP\n"
    "       shapesheet import [options] SHEET-BMP\n"
    "option:\n"
    "        -d|--disk|--orvane-disk DISK-IMG\n"
    "                                take the EGC tiles (32 x 32) of this orvane disk\n"
    "                                read 'OV_Orvane.fdi' if not specified\n"
    "           --data DATA-PATH     take the EGA tiles (16 x 16) of EGATILES.BIN\n"
    "                                in DATA-PATH instead\n"
    "           --overwrite          overwrite the output file, or on import the\n"
    "                                tile file, without asking\n"
    "           --nearest            import: take other colours to the nearest of\n"
    "                                the edition's 16\n"
    "        -?|--help               print usage\n"
    "\n"
    "export: write the tiles as a shape bitmap for the -s option of fdmosaic and\n"
    "        dirmosaic\n"
    "import: write a repainted sheet back into EGCTILES.BIN or EGATILES.BIN\n";

constexpr const char* kTwoEditions = "error: both a disk image and a data path given\n";

// One row of the table, filled by position: the order of the fields is part of every row below, so
// a new field belongs at the end, with a default, to leave the existing rows valid.
struct ParseCase {
  const char* name;
  std::vector<const char*> args;
  int result;
  // Compared exactly: an empty text means that the parser must print nothing.
  std::string output;
  // Expected settings when the run goes on; a null text means none.
  const char* output_path = nullptr;
  // The defaults from here on repeat those of ShapesheetSettings, so a row that stops early also
  // checks that the options it leaves out changed nothing.
  const char* disk_image_path = "OV_Orvane.fdi";
  const char* data_path = nullptr;
  int overwrite = 0;
  ShapesheetAction action = ShapesheetAction::kExport;
  int nearest = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of ParseCase.
// Without it a failure would show the row as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

// Makes a string of a text that may be null, because EXPECT_EQ on two const char* compares
// addresses and a std::string must not be built from null. Null and "" stay distinct, which the
// row DataTakesAnEmptyValue relies on.
std::string text_or_none(const char* text) {
  return text == nullptr ? "<none>" : text;
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesResultOutputAndSettings) {
  const ParseCase& c = GetParam();
  ShapesheetSettings settings;
  // The capture spans the parser call alone: it is ended before the first expectation, so that
  // failure messages reach the real output.
  testing::internal::CaptureStdout();
  const int result = parse_command_line(c.args, settings);
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(output, c.output);
  // After a refusal the settings are not compared, since the parser fills them as it goes:
  // {"a.bmp", "b.bmp"} returns -1 with output_path already set to "a.bmp".
  if (c.result == 0) {
    EXPECT_EQ(text_or_none(settings.output_path), text_or_none(c.output_path));
    EXPECT_EQ(text_or_none(settings.disk_image_path), text_or_none(c.disk_image_path));
    EXPECT_EQ(text_or_none(settings.data_path), text_or_none(c.data_path));
    EXPECT_EQ(settings.overwrite, c.overwrite);
    EXPECT_EQ(settings.action, c.action);
    EXPECT_EQ(settings.nearest, c.nearest);
  }
}

// After the name come the arguments, the result, the output, then the bitmap, disk image, data
// path, overwrite, action and nearest. In the row Import the tail nullptr, 1, kImport, 1 thus
// means no data path, overwriting on, the import action and --nearest on. Where a row holds two
// errors, the expected text is that of the one met first: DataThenDisk is refused at "a.fdi",
// before its "-?" could print the usage.
const ParseCase kCases[] = {
    // The disk's tiles by default; the output anywhere among the options.
    {"OutputOnly", {"tiles.bmp"}, 0, "", "tiles.bmp"},
    {"Disk", {"-d", "a.fdi", "out.bmp"}, 0, "", "out.bmp", "a.fdi"},
    {"LongDiskAfterOutput", {"out.bmp", "--disk", "a.fdi"}, 0, "", "out.bmp", "a.fdi"},
    {"OrvaneDiskTwiceLastWins",
     {"--orvane-disk", "a.fdi", "-d", "b.fdi", "o.bmp"},
     0,
     "",
     "o.bmp",
     "b.fdi"},
    {"DiskTakesAnOptionAsItsValue", {"-d", "--data", "o.bmp"}, 0, "", "o.bmp", "--data"},
    {"Data", {"--data", "game", "o.bmp"}, 0, "", "o.bmp", "OV_Orvane.fdi", "game"},
    {"DataTakesAnEmptyValue", {"o.bmp", "--data", ""}, 0, "", "o.bmp", "OV_Orvane.fdi", ""},
    {"DataTwiceLastWins",
     {"--data", "a", "--data", "b", "o.bmp"},
     0,
     "",
     "o.bmp",
     "OV_Orvane.fdi",
     "b"},
    {"Overwrite", {"--overwrite", "o.bmp"}, 0, "", "o.bmp", "OV_Orvane.fdi", nullptr, 1},
    {"AllTogether",
     {"--data", "d", "--overwrite", "o.bmp"},
     0,
     "",
     "o.bmp",
     "OV_Orvane.fdi",
     "d",
     1},

    // A name ending in .png, in any letter case, still gets a BMP file: one warning says so.
    {"PngName",
     {"tiles.png"},
     0,
     "warning: 'tiles.png' is written as a BMP file, not a PNG file\n",
     "tiles.png"},
    {"PngNameUpperCase",
     {"--data", "d", "A.PNG"},
     0,
     "warning: 'A.PNG' is written as a BMP file, not a PNG file\n",
     "A.PNG",
     "OV_Orvane.fdi",
     "d"},
    {"PngInsideTheName", {"png.bmp"}, 0, "", "png.bmp"},
    {"PngWithoutDot", {"tilespng"}, 0, "", "tilespng"},
    {"PngRefusedOutputNoWarning", {"a.png", "-z"}, -1, "error: unknown option '-z'\n"},

    // A command word in the first place only; without one the run exports, as it always did.
    {"Export", {"export", "o.bmp"}, 0, "", "o.bmp"},
    {"ExportAfterOptions",
     {"--data", "d", "export", "o.bmp"},
     0,
     "",
     "o.bmp",
     "OV_Orvane.fdi",
     "d"},
    {"Import",
     {"import", "--nearest", "-d", "a.fdi", "--overwrite", "s.bmp"},
     0,
     "",
     "s.bmp",
     "a.fdi",
     nullptr,
     1,
     ShapesheetAction::kImport,
     1},
    {"ImportOfAPngNameSaysNothing",
     {"import", "s.png"},
     0,
     "",
     "s.png",
     "OV_Orvane.fdi",
     nullptr,
     0,
     ShapesheetAction::kImport},
    {"AnOutputNamedImport", {"./import"}, 0, "", "./import"},
    {"CommandWordAfterTheBitmap", {"o.bmp", "import"}, -1, "error: illegal parameter 'import'\n"},
    {"ImportWithoutSheet", {"import", "--data", "d"}, -1, "error: no sheet bitmap filename\n"},
    {"ExportWithoutOutput", {"export"}, -1, "error: no output bitmap filename\n"},
    {"NearestOnExport", {"--nearest", "o.bmp"}, -1, "error: --nearest is for import only\n"},

    // Errors, in the order of the arguments.
    {"NoArguments", {}, -1, "error: no output bitmap filename\n"},
    {"OptionsButNoOutput",
     {"--overwrite", "-d", "a.fdi"},
     -1,
     "error: no output bitmap filename\n"},
    {"TwoOutputs", {"a.bmp", "b.bmp"}, -1, "error: illegal parameter 'b.bmp'\n"},
    {"EmptyOutput", {""}, -1, "error: illegal parameter ''\n"},
    {"DiskOptionLast", {"o.bmp", "-d"}, -1, "error: no disk image filename\n"},
    {"DataOptionLast", {"o.bmp", "--data"}, -1, "error: no data path\n"},
    {"DiskThenData", {"-d", "a.fdi", "--data", "d", "o.bmp"}, -1, kTwoEditions},
    {"DataThenDisk", {"--data", "d", "--disk", "a.fdi", "-?"}, -1, kTwoEditions},
    {"ShapeIsNoOptionHere", {"-s", "x.bmp", "o.bmp"}, -1, "error: unknown option '-s'\n"},
    {"LoneHyphen", {"-"}, -1, "error: unknown option '-'\n"},
    {"OtherLetterCase", {"--DATA", "d"}, -1, "error: unknown option '--DATA'\n"},
    {"JoinedWithEquals", {"--data=d", "o.bmp"}, -1, "error: unknown option '--data=d'\n"},
    {"ShortHelp", {"-?"}, -1, kUsage},
    {"LongHelpAfterValidOptions", {"o.bmp", "--data", "d", "--help"}, -1, kUsage},
    {"HelpStopsParsing", {"--help", "a", "b", "-z"}, -1, kUsage},
    {"UnknownOptionBeforeHelp", {"-z", "-?"}, -1, "error: unknown option '-z'\n"},
};

// The row's name becomes the end of the test's name, as in
// Cases/ParseCommandLineTest.GivesResultOutputAndSettings/OutputOnly. GoogleTest requires such
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
