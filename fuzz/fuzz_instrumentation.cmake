# Included by the root CMakeLists.txt when MOSAIC_FUZZ is ON, before any library is added:
# checks for clang and its libFuzzer runtime, then builds everything with coverage
# instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer, so that the fuzz targets
# see into the libraries they drive and every fault ends the run.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR
    "MOSAIC_FUZZ needs clang++ (libFuzzer is part of clang), but the C++ compiler is "
    "${CMAKE_CXX_COMPILER_ID} (${CMAKE_CXX_COMPILER}). Configure a fresh build directory with "
    "-DCMAKE_CXX_COMPILER=clang++, or turn MOSAIC_FUZZ off.")
endif()

set(MOSAIC_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined)

# Checked on every configure, so that installing the runtime later is noticed.
include(CheckCXXSourceCompiles)
unset(MOSAIC_HAVE_LIBFUZZER CACHE)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
set(CMAKE_REQUIRED_LINK_OPTIONS ${MOSAIC_FUZZ_FLAGS})
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] MOSAIC_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
unset(CMAKE_REQUIRED_QUIET)
if(NOT MOSAIC_HAVE_LIBFUZZER)
  message(FATAL_ERROR
    "MOSAIC_FUZZ: ${CMAKE_CXX_COMPILER} cannot link a program with "
    "-fsanitize=fuzzer,address,undefined: the libFuzzer and sanitizer runtimes of clang "
    "${CMAKE_CXX_COMPILER_VERSION} are missing (on Debian: apt-get install libclang-rt-dev, "
    "or libclang-rt-<version>-dev).")
endif()

# Every library gets coverage counters and both sanitizers; only the fuzz targets link the
# libFuzzer main (-fsanitize=fuzzer), the other programs link the sanitizer runtimes alone.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
