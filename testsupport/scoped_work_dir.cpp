/*
 * Switches the process-wide current directory and switches it back on destruction, ignoring a
 * failure to return.
 */
#include "testsupport/scoped_work_dir.h"

#include <system_error>

ScopedWorkDir::ScopedWorkDir(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedWorkDir::~ScopedWorkDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}
