#include "platform/host_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// "オルヴェイン" in UTF-8.
const std::string kJapanese =
    "\xE3\x82\xAA\xE3\x83\xAB\xE3\x83\xB4\xE3\x82\xA7\xE3\x82\xA4\xE3\x83\xB3";

// A file created through host_path is found under its name by the directory listing, and
// opened again through it.
TEST(HostPath, NamesInAnyLanguageCreateAndOpenTheirFile) {
  const TempDir temp;
  for (const std::string& name : {kJapanese + ".fdi",
                                  std::string("L\xC3\xBC"
                                              "neb\xC3\xBCrg.fdi"),
                                  std::string("a.fdi")}) {
    SCOPED_TRACE(name);
    // The temporary folder's own name is ASCII, so its text joins the UTF-8 name as it stands.
    const std::string path = temp.path().string() + "/" + name;
    {
      std::ofstream file(host_path(path), std::ios::binary);
      ASSERT_TRUE(file.is_open());
      file << "x";
    }
    std::ifstream file(host_path(path), std::ios::binary);
    EXPECT_TRUE(file.is_open());
    bool listed = false;
    for (const auto& entry : fs::directory_iterator(temp.path())) {
      listed = listed || entry.path().filename() == host_path(name);
    }
    EXPECT_TRUE(listed);
#ifdef _WIN32
    EXPECT_EQ(host_path(name).u8string(), std::u8string(name.begin(), name.end()));
#endif
  }
}

TEST(HostPath, TextThatIsNotUtf8) {
  const std::string latin1 = "L\xFCneb\xFCrg";
#ifdef _WIN32
  // No UTF-16 name: nothing may be opened in its place.
  EXPECT_TRUE(host_path(latin1).empty());
#else
  // The bytes are the name.
  EXPECT_EQ(host_path(latin1).native(), latin1);
#endif
}

}  // namespace
