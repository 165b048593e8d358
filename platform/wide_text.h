#pragma once

// UTF-8 and UTF-16 text on Windows, whose file and console calls take UTF-16 while the
// programs keep every text as UTF-8. Nothing here exists on other platforms, where file names
// are bytes and need no conversion.
#ifdef _WIN32

#include <string>
#include <string_view>

// The UTF-16 form of UTF-8 text; empty when the text is empty or not valid UTF-8 (a name
// that cannot be spelt in UTF-16 then opens nothing rather than some other file).
[[nodiscard]] std::wstring widen(std::string_view utf8);

// The UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD.
[[nodiscard]] std::string narrow(std::wstring_view utf16);

#endif
