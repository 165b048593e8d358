/*
 * Runs a program as a child process, collects its output and exit status, and works out from the
 * environment which command starts a tool. run_program forks; exec_child attaches the child's
 * streams and executes the program, while the parent polls the pipes, feeding input and draining
 * output, and reaps the child afterwards. A descriptor of -1 means closed throughout, which the
 * poll loop relies on. tool_command supplies the words that windows_tools inspects, and
 * split_lines and tool_directory_separator follow its answer.
 */
#include "testsupport/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(60);

// Both ends of a pipe, closed on destruction unless released.
struct Pipe {
  int read_end = -1;
  int write_end = -1;

  Pipe() {
    int fds[2];
    // O_CLOEXEC keeps the original pipe ends out of the executed program. If it inherited the
    // write end of its own input, it would never see end of file there.
    if (::pipe2(fds, O_CLOEXEC) != 0)
      throw std::system_error(errno, std::generic_category(), "pipe");
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // Resetting the descriptor to -1 makes a second close harmless, so the destructor can run after
  // an explicit close.
  void close_read() {
    if (read_end >= 0) ::close(read_end);
    read_end = -1;
  }
  void close_write() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
};

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(char* const* argv, const char* work_dir, int in_fd, int out_fd,
                             int err_fd) {
  // The test ignores SIGPIPE for itself; the program gets the usual disposition back.
  struct sigaction default_action {};
  // An ignored signal stays ignored across exec, so the default has to be set here.
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &default_action, nullptr);
  // The copies made by dup2 do not carry the close-on-exec flag, so they survive exec while the
  // originals go.
  if (::dup2(in_fd, STDIN_FILENO) < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0 ||
      ::dup2(err_fd, STDERR_FILENO) < 0) {
    ::_exit(126);
  }
  if (::chdir(work_dir) != 0) {
    static const char message[] = "run_program: cannot enter the working directory\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(126);
  }
  ::execvp(argv[0], argv);
  // Reached only if execvp failed, since on success it does not return.
  static const char message[] = "run_program: cannot start the program\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
  ::_exit(127);
}

// Appends what is ready on fd to text; closes fd (sets it to -1) at end of file.
void drain(int& fd, std::string& text) {
  char chunk[65536];
  // One read per call: poll has reported fd ready, so this one does not block, but a second might.
  const ssize_t n = ::read(fd, chunk, sizeof chunk);
  if (n > 0) {
    text.append(chunk, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ::close(fd);
    fd = -1;
  }
}

}  // namespace

ProgramResult run_program(const std::vector<std::string>& command,
                          const std::filesystem::path& work_dir, const std::string& stdin_text,
                          bool close_stdin_early) {
  if (command.empty()) throw std::invalid_argument("run_program: empty command");
  // execvp wants mutable char pointers, so argv points into these copies; words must not change
  // while argv is in use.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  // Built before the fork, as allocating memory in the child is not async-signal-safe.
  const std::string dir = work_dir.string();

  Pipe in, out, err;
  // A descriptor opened for writing only: every read from it fails.
  int unreadable = -1;
  if (close_stdin_early) {
    unreadable = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (unreadable < 0) throw std::system_error(errno, std::generic_category(), "/dev/null");
  }

  // The child may exit without reading its input; writing to it must not kill the test.
  struct sigaction ignore {};
  // Signal dispositions belong to the whole process, so the old one is put back both when fork
  // fails and after the child is reaped.
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);

  const pid_t pid = ::fork();
  if (pid < 0) {
    // Saved first, because the clean-up calls may overwrite errno.
    const int error = errno;
    if (unreadable >= 0) ::close(unreadable);
    ::sigaction(SIGPIPE, &previous, nullptr);
    throw std::system_error(error, std::generic_category(), "fork");
  }
  if (pid == 0) {
    exec_child(argv.data(), dir.c_str(), close_stdin_early ? unreadable : in.read_end,
               out.write_end, err.write_end);
  }
  if (unreadable >= 0) ::close(unreadable);
  in.close_read();
  // While the parent held a write end of its own, reading the output would never reach end of
  // file.
  out.close_write();
  err.close_write();
  // With nothing to send, closing at once gives the program an immediate end of input.
  if (close_stdin_early || stdin_text.empty()) {
    in.close_write();
  } else {
    // Never block on a program that does not read its input while it fills its output.
    ::fcntl(in.write_end, F_SETFL, ::fcntl(in.write_end, F_GETFL) | O_NONBLOCK);
  }

  ProgramResult result;
  std::size_t written = 0;
  bool timed_out = false;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  // Both outputs are drained in one loop, since a program blocked on a full error pipe would never
  // finish its standard output.
  while (out.read_end >= 0 || err.read_end >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Also keeps a negative timeout from poll, which would take it as waiting without limit.
    if (left.count() <= 0) {
      timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    // poll skips negative descriptors and leaves their revents at 0, so closed pipes need no
    // special case.
    pollfd fds[3] = {
        {out.read_end, POLLIN, 0}, {err.read_end, POLLIN, 0}, {in.write_end, POLLOUT, 0}};
    const int ready = ::poll(fds, 3, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Tests for any event, not just POLLIN: a hang-up without data must reach drain too, so that
    // it reads end of file and closes the descriptor.
    if (fds[0].revents != 0) drain(out.read_end, result.out);
    if (fds[1].revents != 0) drain(err.read_end, result.err);
    if (fds[2].revents != 0) {
      const ssize_t n =
          ::write(in.write_end, stdin_text.data() + written, stdin_text.size() - written);
      // A write may take only part of the text; written marks where the next one resumes.
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == stdin_text.size()) {
        in.close_write();  // all given, or the program stopped reading
      }
    }
  }
  // A program that closed its outputs may still be reading input; it needs end of file here, or
  // waitpid could wait forever.
  in.close_write();

  int wait_status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &wait_status, 0);
  } while (waited < 0 && errno == EINTR);
  ::sigaction(SIGPIPE, &previous, nullptr);

  if (waited == pid) {
    if (WIFEXITED(wait_status)) {
      result.exit_status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
      // A program killed at the time limit gives 128 + 9 = 137.
      result.exit_status = 128 + WTERMSIG(wait_status);
    }
  }
  if (timed_out) result.err += "\nrun_program: killed after 60 seconds\n";
  return result;
}

std::vector<std::string> split_lines(const std::string& text) {
  const bool crlf = windows_tools();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t line_end = end;
    // The line_end > start test keeps an empty line from looking at the character before it.
    // "a\r\nb" gives "a" and "b".
    if (crlf && line_end > start && text[line_end - 1] == '\r') --line_end;
    lines.push_back(text.substr(start, line_end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> tool_command(const char* env_name, const char* built_path) {
  const char* value = std::getenv(env_name);
  if (value == nullptr || *value == '\0') return {built_path};
  std::vector<std::string> words;
  std::istringstream stream(value);
  std::string word;
  while (stream >> word)
    words.push_back(word);
  // A value of nothing but spaces is set yet yields no words; falling back here means the result
  // always has at least one.
  if (words.empty()) return {built_path};
  return words;
}

bool running_under_emulator() {
  for (const char* name :
       {"DIRMOSAIC_PROGRAM", "FDMOSAIC_PROGRAM", "SHAPESHEET_PROGRAM", "MAPEDIT_PROGRAM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool windows_tools() {
  for (const char* name :
       {"DIRMOSAIC_PROGRAM", "FDMOSAIC_PROGRAM", "SHAPESHEET_PROGRAM", "MAPEDIT_PROGRAM"}) {
    const std::vector<std::string> command = tool_command(name, "");
    // back() is valid because tool_command does not return an empty list; an unset variable gives
    // one empty word, too short to match.
    const std::string& program = command.back();
    if (program.size() >= 4 && program.compare(program.size() - 4, 4, ".exe") == 0) return true;
  }
  return false;
}

char tool_directory_separator() {
  return windows_tools() ? '\\' : '/';
}

std::filesystem::path find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path == nullptr ? "" : path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Two adjacent colons in PATH produce an empty entry, looked up as ".".
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (std::filesystem::is_regular_file(candidate)) return candidate;
  }
  return {};
}
