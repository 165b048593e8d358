// The save that the kill test kills: saves SIZE bytes of the letter BYTE to TARGET as the
// tools save a user's file, in pieces with short pauses, so that a kill sent at any delay
// lands somewhere between the first byte and the rename.
//
//   save_kill_helper unnamed|named TARGET SIZE BYTE
//
// unnamed: the save's rule (a file with no name where the system gives one); named: always
// a named temporary file, as on systems without one. Exits 0 when the file was saved.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/safe_save.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const SaveTemporary temporary = std::strcmp(argv[1], "named") == 0
                                      ? SaveTemporary::kNamed
                                      : SaveTemporary::kUnnamedWherePossible;
  const std::size_t size = std::strtoul(argv[3], nullptr, 10);
  const std::string piece(1 << 16, argv[4][0]);
  const SaveResult result = save_file(
      argv[2],
      [&](std::ostream& out) {
        for (std::size_t done = 0; done < size; done += piece.size()) {
          const std::size_t count = std::min(piece.size(), size - done);
          out.write(piece.data(), static_cast<std::streamsize>(count));
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
      },
      temporary);
  return result == SaveResult::kSaved ? 0 : 1;
}
