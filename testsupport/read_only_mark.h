#pragma once

#include <filesystem>

// A file marked read-only as its user would mark it, and given back its old marks when the
// object goes, so that its folder can be removed on every platform: on Windows its read-only
// attribute is set; elsewhere its mode becomes `mode` (by default 0444: no write bit at all).
// Throws std::filesystem::filesystem_error (or std::runtime_error on Windows) when the file's
// marks cannot be read or changed.
class ReadOnlyMark {
 public:
  explicit ReadOnlyMark(std::filesystem::path path,
                        std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
  ~ReadOnlyMark();
  ReadOnlyMark(const ReadOnlyMark&) = delete;
  ReadOnlyMark& operator=(const ReadOnlyMark&) = delete;

 private:
  std::filesystem::path path_;
  unsigned long old_marks_ = 0;  // the Windows attributes, or elsewhere the permission bits
};
