#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Whole files as bytes, for fixtures and for checking what a program wrote.

// Writes bytes to a file, replacing it; throws std::runtime_error when that fails.
void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The whole content of a file; throws std::runtime_error when it cannot be read.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);
