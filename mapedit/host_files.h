#pragma once

#include <istream>
#include <string>
#include <string_view>

// mapedit's own files on the host: the Tiled files it reads and writes and the folder they
// sit in. Every one is opened or made here.

// Reads a whole text file of at most max_bytes. Returns 0, or -1 after "error: open '<path>'"
// or "error: read '<path>'" (a failed read or a longer file) or "error: memory exhausted!".
[[nodiscard]] int read_text_file(const std::string& path, std::size_t max_bytes, std::string& text);

// Makes the folder and any missing folders above it; an existing folder is fine. Returns 0, or
// -1 after "error: create folder '<path>'".
[[nodiscard]] int make_folder(const char* path);

// Saves contents as the file at path so that it is never half-written: unless overwrite is
// nonzero, an existing file is only replaced after a yes on the console ("'<path>' already
// exists", then the question). A read-only file is refused before the question. Returns 0, or
// -1 after "error: '<path>' is read-only", "error: open '<path>'" or "error: write '<path>'"
// (also after a no).
[[nodiscard]] int save_user_file(const char* path, std::string_view contents, int overwrite,
                                 std::istream& answers);
