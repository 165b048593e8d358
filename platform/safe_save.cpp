#include "platform/safe_save.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <system_error>

#include "platform/host_fs.h"
#include "platform/host_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>
#endif

namespace {

namespace fs = std::filesystem;

// A temporary file's name: the target's name, this marker and kRandomLength letters and
// digits. The marker says what the file is, the target's name whose it is.
constexpr char kMarker[] = ".mosaic-save-";
constexpr std::size_t kRandomLength = 6;
constexpr char kRandomLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_random_letter(unsigned long letter) {
  return (letter >= '0' && letter <= '9') || (letter >= 'A' && letter <= 'Z') ||
         (letter >= 'a' && letter <= 'z');
}

// The name's text for the host's paths (UTF-8 bytes, or UTF-16 on Windows).
template <typename Char>
std::basic_string<Char> marker_text() {
  return std::basic_string<Char>(std::begin(kMarker), std::end(kMarker) - 1);
}

// Six random letters and digits, different on every call and in every process. (The
// programs save from one thread; a clash of names would only mean another try.)
template <typename Char>
std::basic_string<Char> random_part() {
  static std::mt19937_64 generator = [] {
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= static_cast<std::uint64_t>(std::time(nullptr)) << 20;
    try {
      std::random_device device;
      seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
      // No random device: the clocks alone; the exclusive creation still avoids every clash.
    }
    return std::mt19937_64(seed);
  }();
  std::basic_string<Char> part;
  for (std::size_t i = 0; i < kRandomLength; ++i) {
    part.push_back(static_cast<Char>(kRandomLetters[generator() % (sizeof kRandomLetters - 1)]));
  }
  return part;
}

// A temporary file's name for target, with a fresh random part.
template <typename String>
String temporary_name(const String& target) {
  using Char = typename String::value_type;
  return target + marker_text<Char>() + random_part<Char>();
}

// True when name is exactly target_name, the marker and the random part.
template <typename String>
bool is_temporary_of(const String& name, const String& target_name) {
  using Char = typename String::value_type;
  const String prefix = target_name + marker_text<Char>();
  if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!is_random_letter(static_cast<unsigned long>(name[i]))) return false;
  }
  return true;
}

// Removes what saves of target that were killed left beside it: regular files named as its
// temporaries, last written more than a minute ago. A younger one may be a save under way.
// Failures are ignored: a leftover that stays is tried again at the next save.
void remove_old_temporaries(const fs::path& target) {
  std::error_code error;
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const auto target_name = target.filename().native();
  const fs::file_time_type cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code entry_error;
    if (!is_temporary_of(entry->path().filename().native(), target_name) ||
        entry->symlink_status(entry_error).type() != fs::file_type::regular || entry_error) {
      continue;
    }
    const fs::file_time_type written = entry->last_write_time(entry_error);
    if (!entry_error && written < cutoff) fs::remove(entry->path(), entry_error);
  }
}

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
  remove_old_temporaries(fs::path(target));

  // A fresh name beside the target, created exclusively so that no other file is ever touched.
  std::wstring temp;
  for (unsigned attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
    const std::wstring candidate = temporary_name(target);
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

// Writes the contents into the temporary file through a stream opened on path (its name, or
// for a file with no name its descriptor's entry in /proc), so that the contents meet the
// same stream as any other file's; then on to the disk through fd, so that a crash after the
// file gets its name leaves the new contents and never an empty file. True when every byte
// got there.
bool write_and_sync(const std::string& path, int fd,
                    const std::function<bool(std::ostream&)>& write_contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) return false;
  bool written = false;
  try {
    written = write_and_close(file, write_contents);
  } catch (const std::bad_alloc&) {
    written = false;  // the temporary file must still go
  }
  return written && fsync(fd) == 0;
}

// The path through which a file with no name is opened again and linked (the descriptor's
// entry in /proc); empty when /proc does not show it, and the file could then never get a
// name.
std::string linkable_path(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::string();
  return path;
}

// Opens a file with no name in target's directory (O_TMPFILE), or returns -1 when the system
// or the file system has none to give. through gets the path that will link it.
int open_unnamed(const std::string& target, mode_t mode, std::string& through) {
#ifdef O_TMPFILE
  const std::string directory = directory_part(target);
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;  // not on this file system (EOPNOTSUPP), or not in this kernel
  through = linkable_path(fd);
  if (through.empty()) {
    close(fd);
    return -1;
  }
  return fd;
#else
  static_cast<void>(target);
  static_cast<void>(mode);
  static_cast<void>(through);
  return -1;
#endif
}

// Creates a named temporary file beside target, exclusively so that no other file is ever
// touched; -1 when none can be made there (a missing or read-only directory).
int open_named(const std::string& target, std::string& name) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    name = temporary_name(target);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

// Gives the complete file with no name behind `through` the target's name. Where the target
// does not exist yet, linking it there is the whole step. Otherwise it is linked under a
// temporary name (a link cannot replace a file) and renamed over the target: a save killed
// between the two leaves that name, with the complete new contents, for the next save to
// remove.
bool give_name(const std::string& through, const std::string& target, bool exists) {
  if (!exists) {
    if (linkat(AT_FDCWD, through.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST) return false;  // else made meanwhile: replaced like any other
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporary_name(target);
    if (linkat(AT_FDCWD, through.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (std::rename(name.c_str(), target.c_str()) == 0) return true;
    unlink(name.c_str());
    return false;
  }
  return false;
}

SaveResult save_posix(const std::string& path,
                      const std::function<bool(std::ostream&)>& write_contents,
                      SaveTemporary temporary) {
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
  remove_old_temporaries(fs::path(target));

  const mode_t mode = exists ? status.st_mode & 07777 : new_file_mode();
  std::string through;  // how the file with no name is linked; empty for a named one
  std::string temp_name;
  int fd =
      temporary == SaveTemporary::kUnnamedWherePossible ? open_unnamed(target, 0600, through) : -1;
  if (fd < 0) fd = open_named(target, temp_name);
  if (fd < 0) return SaveResult::kOpenFailed;
  if (exists) {
    // Owner first: changing it may clear set-id bits, which the mode then restores.
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Only root may give a file away; the user's own file keeps its owner anyway.
    }
  }

  bool saved = fchmod(fd, mode) == 0 &&
               write_and_sync(through.empty() ? temp_name : through, fd, write_contents);
  if (!through.empty()) {
    // Named only now that it is complete; closing it without a name lets it go.
    saved = saved && give_name(through, target, exists);
    close(fd);
    return saved ? SaveResult::kSaved : SaveResult::kWriteFailed;
  }
  saved = close(fd) == 0 && saved;
  saved = saved && std::rename(temp_name.c_str(), target.c_str()) == 0;
  if (!saved) {
    unlink(temp_name.c_str());
    return SaveResult::kWriteFailed;
  }
  return SaveResult::kSaved;
}

#endif

}  // namespace

SaveResult save_file(const char* path, const std::function<bool(std::ostream&)>& write_contents,
                     SaveTemporary temporary) {
  try {
    const std::filesystem::path target = host_path(path);
    if (target.empty()) return SaveResult::kOpenFailed;
    if (is_read_only(path)) return SaveResult::kReadOnly;
#ifdef _WIN32
    static_cast<void>(temporary);  // every temporary file has a name there
    return save_wide(target.native(), write_contents);
#else
    return save_posix(target.native(), write_contents, temporary);
#endif
  } catch (const std::bad_alloc&) {
    return SaveResult::kOpenFailed;  // the path text could not even be copied
  }
}
