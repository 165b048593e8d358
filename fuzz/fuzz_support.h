#pragma once

// Helpers shared by the fuzz targets.

#include <cstdint>
#include <span>
#include <string>

// Sends standard output to /dev/null: every rejected input prints its message chain, which
// would only slow the fuzzer down and fill the log. Set MOSAIC_FUZZ_VERBOSE to keep it when
// replaying a single input by hand.
void silence_stdout();

// A file of this process's own for the entry points that take a path: in /dev/shm when that
// exists (no disk traffic), else in the system's temporary directory. Removed at exit.
const std::string& scratch_file(const char* tag);

// Replaces the scratch file's contents with bytes; aborts when that fails, since every later
// step would then test the wrong input.
void write_scratch_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Ends the run with a crash that libFuzzer records, for a broken invariant that no sanitizer
// would notice.
[[noreturn]] void fuzz_check_failed(const char* what);

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : fuzz_check_failed(#condition))
