#pragma once

#include <filesystem>

// Makes dir the current directory for the object's life, then returns to the previous one;
// for unit tests of code that opens files by bare name.
class ScopedWorkDir {
 public:
  explicit ScopedWorkDir(const std::filesystem::path& dir);
  ~ScopedWorkDir();
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

 private:
  std::filesystem::path previous_;
};
