/*
 * Reads and saves whole files on the host and makes the output folder, turning each failure into
 * one printed line and kMapeditError. Saving goes through three steps in a fixed order: the
 * read-only check, the question about an existing file, then save_file with a callback that writes
 * the contents.
 */
#include "mapedit/host_files.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <ostream>
#include <system_error>

#include "mapedit/mapedit_error.h"
#include "maprender/map_writer.h"
#include "platform/host_fs.h"
#include "platform/host_path.h"
#include "platform/memory_exhausted.h"
#include "platform/safe_save.h"

int read_text_file(const std::string& path, std::size_t max_bytes, std::string& text) {
  // A failed read and a file over the limit leave the switch for the shared message below; the
  // other cases return from inside it.
  switch (read_host_file(path.c_str(), max_bytes, text)) {
    case HostReadResult::kRead:
      return 0;
    case HostReadResult::kOpenFailed:
      std::printf("error: open '%s'\n", path.c_str());
      return kMapeditError;
    case HostReadResult::kReadFailed:
    case HostReadResult::kTooLong:
      break;
    case HostReadResult::kNoMemory:
      print_memory_exhausted();
      return kMapeditError;
  }
  std::printf("error: read '%s'\n", path.c_str());
  return kMapeditError;
}

int make_folder(const char* path) {
  const std::filesystem::path folder = host_path(path);
  std::error_code error;
  // The return value is no use here, as it is false for a folder that already exists. The error
  // code and is_directory decide instead, and the latter also catches a plain file of that name.
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (folder.empty() || error || !std::filesystem::is_directory(folder, error)) {
    std::printf("error: create folder '%s'\n", path);
    return kMapeditError;
  }
  return 0;
}

int save_user_file(const char* path, std::string_view contents, int overwrite,
                   std::istream& answers) {
  // A yes could not be honoured for a read-only file: it is refused before the question.
  if (refuse_read_only(path) < 0) return kMapeditError;
  if (may_replace(path, overwrite, answers) == 0) {
    std::printf("error: write '%s'\n", path);
    return kMapeditError;
  }
  // The stream's state is returned so that a failed write reaches save_file and comes back as a
  // SaveResult.
  const SaveResult result = save_file(path, [contents](std::ostream& out) {
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return static_cast<bool>(out);
  });
  // Still possible after the first check, because the file can become read-only while the question
  // waits for its answer.
  if (result == SaveResult::kReadOnly) {
    std::printf("error: '%s' is read-only\n", path);
    return kMapeditError;
  }
  if (result == SaveResult::kOpenFailed) {
    std::printf("error: open '%s'\n", path);
    return kMapeditError;
  }
  if (result == SaveResult::kWriteFailed) {
    std::printf("error: write '%s'\n", path);
    return kMapeditError;
  }
  return 0;
}
