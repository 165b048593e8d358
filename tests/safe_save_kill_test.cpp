// Saves killed at many moments (SIGKILL, which nothing can catch): the user's file is always
// the old one or the new one, whole. With a file with no name (Linux, where the file system
// has O_TMPFILE) nothing else is left beside it; with named temporary files what is left is
// marked as the save's own, and the next save removes it once it is a minute old.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 60;
constexpr std::size_t kOldSize = 1536 * 1024;
constexpr std::size_t kNewSize = 2048 * 1024;
constexpr char kOldByte = 'o';
constexpr char kNewByte = 'n';

// Starts the helper saving the new contents to target; its process id.
pid_t start_save(const char* kind, const fs::path& target) {
  const std::string size = std::to_string(kNewSize);
  const std::string byte(1, kNewByte);
  std::vector<std::string> words = {SAVE_KILL_HELPER, kind, target.string(), size, byte};
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, SAVE_KILL_HELPER, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Waits for the helper; its exit status, or 128 + the signal that ended it.
int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// What a file holds: the old contents, the new ones, or something else.
enum class Contents { kOld, kNew, kOther };

Contents contents_of(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = read_file(path);
  const auto all = [&bytes](char byte) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [byte](std::uint8_t b) { return b == static_cast<std::uint8_t>(byte); });
  };
  if (bytes.size() == kOldSize && all(kOldByte)) return Contents::kOld;
  if (bytes.size() == kNewSize && all(kNewByte)) return Contents::kNew;
  return Contents::kOther;
}

// True when name is the target's name, the save's marker and six letters or digits.
bool is_marked_leftover(const std::string& name, const std::string& target_name) {
  const std::string prefix = target_name + ".mosaic-save-";
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::vector<fs::path> others_beside(const fs::path& target) {
  std::vector<fs::path> others;
  for (const auto& entry : fs::directory_iterator(target.parent_path())) {
    if (entry.path() != target) others.push_back(entry.path());
  }
  return others;
}

// True when the directory's file system gives files with no name.
bool has_unnamed_files(const fs::path& directory) {
#ifdef O_TMPFILE
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
#else
  static_cast<void>(directory);
  return false;
#endif
}

struct KillFigures {
  int old_left = 0;
  int new_left = 0;
  int mixed = 0;            // neither: must stay 0
  int complete_marked = 0;  // a marked name holding the whole new contents
  int partial_marked = 0;   // a marked name holding less
  int unmarked = 0;         // any other name: must stay 0
};

// Kills kKills saves of kind at delays spread over a whole save's time, the target holding the
// old contents before each. Checks the target each time; what is left beside it is counted.
KillFigures kill_saves(const char* kind, const fs::path& target, double& save_ms) {
  // A whole save's time, from the start of the program: the median of three.
  std::vector<double> times;
  for (int run = 0; run < 3; ++run) {
    write_file(target, std::vector<std::uint8_t>(kOldSize, kOldByte));
    const Clock::time_point start = Clock::now();
    const pid_t pid = start_save(kind, target);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(wait_for(pid), 0);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    EXPECT_EQ(contents_of(target), Contents::kNew);
  }
  std::sort(times.begin(), times.end());
  save_ms = times[1];
  EXPECT_LT(save_ms, 5000.0) << "a save too slow to be killed at many moments in time";

  KillFigures figures;
  std::set<fs::path> seen;
  for (int kill_index = 0; kill_index < kKills; ++kill_index) {
    write_file(target, std::vector<std::uint8_t>(kOldSize, kOldByte));
    // Spread from the start to a little past the end, where the kill finds the save done.
    const auto delay =
        std::chrono::duration<double, std::milli>(save_ms * 1.1 * (kill_index + 0.5) / kKills);
    const pid_t pid = start_save(kind, target);
    if (pid <= 0) {
      ADD_FAILURE() << "the helper could not be started";
      break;
    }
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    const int status = wait_for(pid);
    EXPECT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
    switch (contents_of(target)) {
      case Contents::kOld:
        ++figures.old_left;
        EXPECT_NE(status, 0) << "a save that ended well left the old file";
        break;
      case Contents::kNew:
        ++figures.new_left;
        break;
      case Contents::kOther:
        ++figures.mixed;
        ADD_FAILURE() << "kill " << kill_index << ": the file is neither the old nor the new one";
        break;
    }
    for (const fs::path& other : others_beside(target)) {
      if (!seen.insert(other).second) continue;  // left by an earlier kill
      if (!is_marked_leftover(other.filename().string(), target.filename().string())) {
        ++figures.unmarked;
        ADD_FAILURE() << "kill " << kill_index << " left " << other;
      } else if (contents_of(other) == Contents::kNew) {
        ++figures.complete_marked;
      } else {
        ++figures.partial_marked;
      }
    }
  }
  return figures;
}

void report(const char* kind, const KillFigures& f, double save_ms, double total_s) {
  std::printf(
      "%s: %d kills over a save of %.0f ms: %d old, %d new, %d mixed; left beside it: "
      "%d complete and %d partial under marked names, %d under other names; %.1f s\n",
      kind, kKills, save_ms, f.old_left, f.new_left, f.mixed, f.complete_marked, f.partial_marked,
      f.unmarked, total_s);
}

// Sets every file beside target a few minutes back, as if the next save came much later, then
// saves once more: nothing but the target may remain.
void next_save_clears(const fs::path& target, const char* kind) {
  for (const fs::path& other : others_beside(target)) {
    fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  }
  const pid_t pid = start_save(kind, target);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_for(pid), 0);
  EXPECT_EQ(contents_of(target), Contents::kNew);
  EXPECT_TRUE(others_beside(target).empty());
}

TEST(KilledSave, WithAFileWithNoNameLeavesTheOldOrTheNewFileAndNothingBesideIt) {
  const TempDir temp;
  const fs::path target = temp.path() / "OV_Orvane.fdi";
  const bool unnamed = has_unnamed_files(temp.path());
  const Clock::time_point start = Clock::now();
  double save_ms = 0;
  const KillFigures figures = kill_saves("unnamed", target, save_ms);
  report("no name", figures, save_ms, std::chrono::duration<double>(Clock::now() - start).count());
  EXPECT_EQ(figures.mixed, 0);
  EXPECT_EQ(figures.unmarked, 0);
  if (unnamed) {
    // The contents never have a name before they are complete. Only a kill between the two
    // steps that put them over an existing file (the link to a marked name, then the rename)
    // could leave them under a name: whole, and removed by the next save.
    EXPECT_EQ(figures.partial_marked, 0);
  } else {
    std::printf("no files with no name on this file system: named temporary files checked\n");
  }
  next_save_clears(target, "unnamed");
}

TEST(KilledSave, WithANamedTemporaryLeavesTheOldOrTheNewFileAndTheNextSaveClearsTheRest) {
  const TempDir temp;
  const fs::path target = temp.path() / "OV_Orvane.fdi";
  const Clock::time_point start = Clock::now();
  double save_ms = 0;
  const KillFigures figures = kill_saves("named", target, save_ms);
  report("named", figures, save_ms, std::chrono::duration<double>(Clock::now() - start).count());
  EXPECT_EQ(figures.mixed, 0);
  EXPECT_EQ(figures.unmarked, 0);
  // Young leftovers stay through the saves that follow within the minute...
  EXPECT_EQ(others_beside(target).size(),
            static_cast<std::size_t>(figures.complete_marked + figures.partial_marked));
  // ...and go with the first save after it.
  next_save_clears(target, "named");
}

}  // namespace
