/*
 * Checks large buffers from two sides. The portable tests fill, copy, grow and shrink a ByteBuffer
 * across the size where allocation changes path, and ask for sizes that must fail. On Linux a
 * further test looks up a buffer's address in the kernel's own list of mappings, to see the
 * alignment, length and huge page advice that reading the bytes cannot show.
 */
#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#define MOSAIC_TEST_HUGE_PAGES 1
#endif

namespace {

// Sizes on both sides of the large path and of a huge page.
constexpr std::size_t kSizes[] = {1,
                                  4096,
                                  kLargeBufferBytes - 1,
                                  kLargeBufferBytes,
                                  kHugePageBytes - 1,
                                  kHugePageBytes,
                                  kHugePageBytes + 1,
                                  2688 * 2496};

TEST(ByteBuffer, HoldsEveryByteItIsGivenWhateverItsSize) {
  for (const std::size_t size : kSizes) {
    SCOPED_TRACE(size);
    ByteBuffer buffer(size, 0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0; }));
    // i * 7 alone repeats every 256 bytes, which would make all 4 KiB pages alike; i / 4096 sets
    // neighbouring pages apart. Byte 4096 holds 28672 + 1, stored as 1, where byte 0 holds 0.
    for (std::size_t i = 0; i < size; ++i)
      buffer[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    const ByteBuffer copy = buffer;
    EXPECT_EQ(copy, buffer);
    EXPECT_EQ(copy.back(), static_cast<std::uint8_t>((size - 1) * 7 + (size - 1) / 4096));
  }
}

TEST(ByteBuffer, KeepsItsBytesWhenGrowingAcrossTheLargePathAndBack) {
  ByteBuffer buffer(1000, 0);
  for (std::size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = static_cast<std::uint8_t>(i);
  // Growing moves the first 1000 bytes from an ordinary allocation into a 6 MiB one.
  buffer.resize(3 * kHugePageBytes, 0xAB);
  for (std::size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i)) << i;
  EXPECT_EQ(buffer[1000], 0xAB);
  EXPECT_EQ(buffer.back(), 0xAB);
  buffer.resize(10);
  // resize(10) keeps the capacity; this asks for the move back to a small allocation, which
  // releases the large one by its old capacity.
  buffer.shrink_to_fit();
  EXPECT_EQ(buffer, ByteBuffer({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// AddressSanitizer stops the program at such sizes instead of throwing.
#ifndef __SANITIZE_ADDRESS__
TEST(AllocateBuffer, ThrowsBadAllocForSizesThatCannotBeHad) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  // The last ones would wrap if rounded up to whole huge pages unchecked.
  for (const std::size_t size : {kMax / 2, kMax - kHugePageBytes, kMax - 1, kMax}) {
    SCOPED_TRACE(size);
    EXPECT_THROW((void)allocate_buffer(size), std::bad_alloc);
  }
  LargeBufferAllocator<std::uint32_t> words;
  // The element count is checked before it is multiplied by 4; std::bad_array_new_length derives
  // from std::bad_alloc.
  EXPECT_THROW((void)words.allocate(kMax / 2), std::bad_alloc);
  ByteBuffer buffer;
  EXPECT_THROW(buffer.resize(kMax / 2), std::bad_alloc);
  EXPECT_TRUE(buffer.empty());
}
#endif

#ifdef MOSAIC_TEST_HUGE_PAGES
// The mapping that holds an address, from /proc/self/smaps; all zero when none does.
struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::string flags;  // its VmFlags line
};

// Remembers the latest address range read and returns it at the first VmFlags line after a range
// that holds the address.
Mapping mapping_of(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  Mapping current;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream range(line);
    // Other lines can begin with a hex digit too, as AnonHugePages does, so the dash is checked as
    // well.
    if (range >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
      current = {start, end, {}};
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      // The added space lets a search for " hg " match a flag that ends the line.
      current.flags = line + ' ';
      return current;
    }
  }
  return {};
}

TEST(AllocateBuffer, PlacesLargeBuffersOnWholeHugePagesWithTheAdvice) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  }
  for (const std::size_t size : {kLargeBufferBytes, kHugePageBytes + 1}) {
    SCOPED_TRACE(size);
    const ByteBuffer large(size, 1);
    const auto start = reinterpret_cast<std::uintptr_t>(large.data());
    EXPECT_EQ(start % kHugePageBytes, 0U);
    const Mapping mapping = mapping_of(large.data());
    EXPECT_NE(mapping.flags.find(" hg "), std::string::npos) << mapping.flags;
    // Mapped to the end of its last huge page, not only to the bytes asked for.
    const std::size_t pages = (size + kHugePageBytes - 1) / kHugePageBytes;
    // The kernel may merge neighbouring mappings, so the range found can be wider than the buffer.
    // For kHugePageBytes + 1 bytes, pages is 2 and the range must reach 4 MiB past start.
    EXPECT_LE(mapping.start, start);
    EXPECT_GE(mapping.end, start + pages * kHugePageBytes);
  }
  const ByteBuffer small(kLargeBufferBytes - 1, 1);
  const Mapping mapping = mapping_of(small.data());
  EXPECT_EQ(mapping.flags.find(" hg "), std::string::npos) << mapping.flags;
}
#endif

}  // namespace
