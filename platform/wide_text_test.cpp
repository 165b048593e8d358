#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  const char* what;
  std::string utf8;
  std::wstring utf16;
};

// Text of one, two, three and four UTF-8 bytes a character, the last a surrogate pair.
TEST(WideText, ConvertsBothWays) {
  const TextCase cases[] = {
      {"ASCII", "OV_Orvane.fdi", L"OV_Orvane.fdi"},
      {"accented",
       "L\xC3\xBC"
       "neb\xC3\xBCrg",
       L"L\u00FCneb\u00FCrg"},
      {"Japanese", "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\xAB.bmp", L"\u30BF\u30A4\u30EB.bmp"},
      {"beyond the first plane", "\xF0\x9F\x97\xBA", L"\xD83D\xDDFA"},
      {"empty", "", L""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(widen(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(narrow(c.utf16), c.utf8) << c.what;
  }
}

TEST(WideText, InvalidTextHasNoOtherName) {
  // Latin-1 bytes, a cut sequence and an overlong slash: none is UTF-8.
  for (const std::string& text :
       {std::string("L\xFCneb\xFCrg"), std::string("\xE3\x82"), std::string("a\xC0\xAF")}) {
    EXPECT_EQ(widen(text), L"");
  }
  // A lone surrogate has no UTF-8 form and stands as U+FFFD.
  EXPECT_EQ(narrow(std::wstring(L"a") + wchar_t(0xD800) + L"b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
