#pragma once

#include <filesystem>
#include <string_view>

// The programs keep every path as UTF-8 text. host_path turns one into the path that the
// host's file calls take: built from UTF-16 on Windows, so that a name in any language opens
// there, and the bytes unchanged elsewhere. Every file that the programs open, create,
// rename or query goes through it.
//
// Returns an empty path (which opens nothing) when the text is not valid UTF-8 on Windows or
// memory runs out; it never throws.
[[nodiscard]] std::filesystem::path host_path(std::string_view utf8_path);
