/*
 * Gives each tag one scratch path per process, kept in a shared map so that later inputs reuse it
 * and overwrite the file. Failures are reported on stderr, which silencing stdout leaves alone,
 * and end in abort.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Scratch files by tag, removed when the process ends normally.
std::map<std::string, std::string>& scratch_files() {
  static std::map<std::string, std::string> files;
  return files;
}

void remove_scratch_files() {
  for (const auto& [tag, path] : scratch_files()) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}

std::filesystem::path scratch_directory() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path();
}

}  // namespace

void silence_stdout() {
  if (std::getenv("MOSAIC_FUZZ_VERBOSE") != nullptr) return;
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

const std::string& scratch_file(const char* tag) {
  auto& files = scratch_files();
  auto found = files.find(tag);
  if (found == files.end()) {
    // Registered once, before the first entry. The map is already constructed here, so the exit
    // handler runs before its destructor.
    if (files.empty()) std::atexit(remove_scratch_files);
    // The process ID keeps parallel fuzzing processes from overwriting each other's file.
    const std::filesystem::path path =
        scratch_directory() / ("mosaic-fuzz-" + std::string(tag) + "-" + std::to_string(getpid()));
    found = files.emplace(tag, path.string()).first;
  }
  // Map nodes never move, so this reference survives later insertions.
  return found->second;
}

void write_scratch_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the check below.
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
    std::abort();
  }
}

void fuzz_check_failed(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
