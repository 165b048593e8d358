/*
 * Saves a file's marks, makes the file read-only, and puts the saved marks back on destruction.
 * Each platform branch keeps them in old_marks_ in its own encoding.
 */
#include "testsupport/read_only_mark.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

ReadOnlyMark::ReadOnlyMark(fs::path path, [[maybe_unused]] fs::perms mode)
    : path_(std::move(path)) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      SetFileAttributesW(path_.c_str(), attributes | FILE_ATTRIBUTE_READONLY) == 0) {
    throw std::runtime_error("ReadOnlyMark: cannot set the read-only attribute of " +
                             path_.string());
  }
  old_marks_ = attributes;
#else
  // Read before the change, or the destructor would restore the read-only mode.
  old_marks_ = static_cast<unsigned long>(fs::status(path_).permissions() & fs::perms::mask);
  fs::permissions(path_, mode);
#endif
}

ReadOnlyMark::~ReadOnlyMark() {
#ifdef _WIN32
  SetFileAttributesW(path_.c_str(), static_cast<DWORD>(old_marks_));
#else
  // The error_code overload keeps a failed restore from throwing out of the destructor.
  std::error_code ignored;
  fs::permissions(path_, static_cast<fs::perms>(old_marks_), ignored);
#endif
}
