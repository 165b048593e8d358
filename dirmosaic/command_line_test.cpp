/*
 * Runs the parser over a table of argument lists and compares the printed text, the result and,
 * for accepted lists, the settings. Output is captured separately for each case, so a message
 * cannot leak into the next one.
 */
#include "dirmosaic/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The complete expected text; a change to the wording or spacing in print_usage must be repeated
// here.
const char* const kUsage =
    "usage: dirmosaic [options] [DATA-PATH]\n"
    "option:\n"
    "        -s|--shape SHAPES-BMP   read shape data from specified file\n"
    "           --overwrite          overwrite output files\n"
    "        -?|--help               print usage\n"
    "\n"
    "read map data from current directory if not specified\n";

// One row of the table. The output is compared even when the result is 0, where it must be empty.
struct ParseCase {
  std::vector<const char*> arguments;
  int result;
  const char* output;
  const char* data_path;   // expected when result is 0
  const char* shape_path;  // expected when result is 0
  int overwrite;
};

// Makes null printable and keeps it distinct from the empty path, which the parser accepts as a
// data path. Building a std::string straight from null would be undefined.
std::string text_or_null(const char* text) {
  return text != nullptr ? text : "(null)";
}

TEST(ParseCommandLine, FollowsTheArgumentsInOrder) {
  const ParseCase cases[] = {
      {{}, 0, "", nullptr, nullptr, 0},
      {{"data"}, 0, "", "data", nullptr, 0},
      {{""}, 0, "", "", nullptr, 0},
      {{"--overwrite", "data"}, 0, "", "data", nullptr, 1},
      {{"data", "-s", "tiles.bmp"}, 0, "", "data", "tiles.bmp", 0},
      {{"--shape", "a.bmp", "-s", "b.bmp"}, 0, "", nullptr, "b.bmp", 0},
      // The shape option's value is never an option or a data path.
      {{"-s", "--overwrite"}, 0, "", nullptr, "--overwrite", 0},
      {{"-s", "-?", "data"}, 0, "", "data", "-?", 0},
      {{"-?"}, -1, kUsage, nullptr, nullptr, 0},
      {{"--help"}, -1, kUsage, nullptr, nullptr, 0},
      {{"--overwrite", "data", "-?"}, -1, kUsage, nullptr, nullptr, 0},
      {{"-x", "-?"}, -1, "error: unknown option '-x'\n", nullptr, nullptr, 0},
      {{"-"}, -1, "error: unknown option '-'\n", nullptr, nullptr, 0},
      {{"--HELP"}, -1, "error: unknown option '--HELP'\n", nullptr, nullptr, 0},
      {{"--shape=a.bmp"}, -1, "error: unknown option '--shape=a.bmp'\n", nullptr, nullptr, 0},
      {{"-s"}, -1, "error: no shape bitmap filename\n", nullptr, nullptr, 0},
      {{"a", "b"}, -1, "error: illegal parameter 'b'\n", nullptr, nullptr, 0},
      {{"", ""}, -1, "error: illegal parameter ''\n", nullptr, nullptr, 0},
      {{"a", "b", "-?"}, -1, "error: illegal parameter 'b'\n", nullptr, nullptr, 0},
  };
  for (const ParseCase& c : cases) {
    std::string label;
    // Brackets make empty arguments visible: two of them give the label [][].
    for (const char* argument : c.arguments)
      label += std::string("[") + argument + "]";
    // Fresh settings for each case, so that a value from an earlier row cannot satisfy a later
    // one.
    DirmosaicSettings settings;
    testing::internal::CaptureStdout();
    const int result = parse_command_line(c.arguments, settings);
    // The captured text is fetched before the assertion below, which leaves the test on a
    // mismatch; capturing has ended by then. The std::string on the left makes this a comparison
    // of contents, not pointers.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << label;
    ASSERT_EQ(result, c.result) << label;
    if (result == 0) {
      EXPECT_EQ(text_or_null(settings.data_path), text_or_null(c.data_path)) << label;
      EXPECT_EQ(text_or_null(settings.shape_path), text_or_null(c.shape_path)) << label;
      EXPECT_EQ(settings.overwrite, c.overwrite) << label;
    }
  }
}

}  // namespace
