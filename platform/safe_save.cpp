#include "platform/safe_save.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/host_fs.h"
#include "platform/host_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>
#endif

namespace {

// Writes the contents into a stream that is already open and closes it; true when every byte
// reached the file.
bool write_and_close(std::ofstream& file,
                     const std::function<bool(std::ostream&)>& write_contents) {
  bool written = write_contents(file);
  file.flush();
  file.close();
  return written && !file.fail();
}

#ifdef _WIN32

enum class Target { kMissing, kRegular, kOther, kUnwritable };

// The name that opening a handle's file reached, links and junctions followed; empty when the
// system cannot tell.
std::wstring final_path_of(HANDLE handle) {
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, kFlags);
  if (size == 0) return std::wstring();
  std::wstring path(size, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), size, kFlags);
  if (length == 0 || length >= size) return std::wstring();
  path.resize(length);
  return path;
}

// Opens an existing target for writing without changing it: that is what tells a file that
// may not be written or a directory in the way, which must never be replaced. A regular
// file's own name, past any link, goes to resolved, so that the link stays a link.
Target classify(const std::wstring& path, std::wstring& resolved) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? Target::kMissing : Target::kUnwritable;
  }
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
  if (regular) resolved = final_path_of(handle);
  CloseHandle(handle);
  return regular ? Target::kRegular : Target::kOther;
}

SaveResult save_wide(const std::wstring& path,
                     const std::function<bool(std::ostream&)>& write_contents) {
  std::wstring target = path;
  std::wstring resolved;
  const Target kind = classify(path, resolved);
  if (kind == Target::kUnwritable) return SaveResult::kOpenFailed;
  if (kind == Target::kOther) {
    std::ofstream file(std::filesystem::path(target), std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return SaveResult::kOpenFailed;
    return write_and_close(file, write_contents) ? SaveResult::kSaved : SaveResult::kWriteFailed;
  }
  if (!resolved.empty()) target = resolved;

  // A fresh name beside the target, created exclusively so that no other file is ever touched.
  const std::wstring base = target + L".tmp";
  std::wstring temp;
  for (unsigned attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
    const std::wstring candidate =
        base + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
    const HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      temp = candidate;
    } else if (GetLastError() != ERROR_FILE_EXISTS) {
      return SaveResult::kOpenFailed;  // no file can be made in that directory
    }
  }
  if (temp.empty()) return SaveResult::kOpenFailed;

  std::ofstream file(std::filesystem::path(temp), std::ios::binary | std::ios::trunc);
  bool saved = file.is_open() && write_and_close(file, write_contents);
  if (saved) {
    // The platform's replace keeps the old file's attributes and is atomic on one volume.
    saved = kind == Target::kRegular
                ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!saved) {
    DeleteFileW(temp.c_str());
    return SaveResult::kWriteFailed;
  }
  return SaveResult::kSaved;
}

#else

// Everything up to and including the last '/': the directory that a relative link is read
// from. Empty for a bare name (the current directory).
std::string directory_part(const std::string& path) {
  const std::size_t end = path.find_last_of('/');
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// Follows symbolic links to the file they name, so that the link stays and its file is
// replaced. A loop or an unreadable link is returned as it stands; opening it then fails.
std::string resolve_links(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::vector<char> text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    const ssize_t length = readlink(path.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return path;
    std::string link(text.data(), static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : directory_part(path) + link;
  }
  return path;
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

SaveResult write_directly(const std::string& path,
                          const std::function<bool(std::ostream&)>& write_contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) return SaveResult::kOpenFailed;
  return write_and_close(file, write_contents) ? SaveResult::kSaved : SaveResult::kWriteFailed;
}

// A file-size limit (ulimit -f) sends SIGXFSZ, which would end the program in the middle of
// the write and leave the temporary file behind. While a file is saved the signal is ignored,
// so that the limit is an ordinary failed write, cleaned up like any other.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    saved_ = sigaction(SIGXFSZ, &ignore, &previous_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (saved_) sigaction(SIGXFSZ, &previous_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction previous_ {};
  bool saved_ = false;
};

SaveResult save_posix(const std::string& path,
                      const std::function<bool(std::ostream&)>& write_contents) {
  const FileSizeSignalIgnored file_size_signal_ignored;
  const std::string target = resolve_links(path);
  struct stat status {};
  const bool exists = lstat(target.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) return write_directly(target, write_contents);
  if (exists) {
    // A file that this process may not write is never replaced: opening it tells.
    const int probe = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return SaveResult::kOpenFailed;
    close(probe);
  }

  std::string temp_name = target + ".XXXXXX";
  const int fd = mkstemp(temp_name.data());
  if (fd < 0) return SaveResult::kOpenFailed;  // a missing or read-only directory
  if (exists) {
    // Owner first: changing it may clear set-id bits, which the mode then restores.
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Only root may give a file away; the user's own file keeps its owner anyway.
    }
  }
  const bool mode_set = fchmod(fd, exists ? status.st_mode & 07777 : new_file_mode()) == 0;
  close(fd);

  std::ofstream file(temp_name, std::ios::binary | std::ios::trunc);
  bool saved = mode_set && file.is_open() && write_and_close(file, write_contents);
  if (saved) {
    // The contents reach the disk before the name does, so that a crash leaves the old file
    // or the new one, never an empty one.
    const int sync = open(temp_name.c_str(), O_RDONLY | O_CLOEXEC);
    saved = sync >= 0 && fsync(sync) == 0;
    if (sync >= 0) close(sync);
  }
  saved = saved && std::rename(temp_name.c_str(), target.c_str()) == 0;
  if (!saved) {
    unlink(temp_name.c_str());
    return SaveResult::kWriteFailed;
  }
  return SaveResult::kSaved;
}

#endif

}  // namespace

SaveResult save_file(const char* path, const std::function<bool(std::ostream&)>& write_contents) {
  try {
    const std::filesystem::path target = host_path(path);
    if (target.empty()) return SaveResult::kOpenFailed;
    if (is_read_only(path)) return SaveResult::kReadOnly;
#ifdef _WIN32
    return save_wide(target.native(), write_contents);
#else
    return save_posix(target.native(), write_contents);
#endif
  } catch (const std::bad_alloc&) {
    return SaveResult::kOpenFailed;  // the path text could not even be copied
  }
}
