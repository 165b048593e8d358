/*
 * Converts text between UTF-8 and UTF-16 through the Windows API, with two calls each way: the
 * first has no buffer and only measures, the second fills a string of exactly that length.
 */
#include "platform/wide_text.h"

#ifdef _WIN32

#include <windows.h>

#include <climits>

std::wstring widen(std::string_view utf8) {
  // The API takes the length as an int and fails on a length of zero, so both cases end here,
  // before the cast below could change the size.
  if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length) !=
      length) {
    return std::wstring();
  }
  return wide;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > static_cast<std::size_t>(INT_MAX)) return std::string();
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr) !=
      length) {
    return std::string();
  }
  return text;
}

#endif
