#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

// Memory for the few large buffers of a run: the canvas, the disk image loaded whole and a large
// shape sheet. On a fresh 4 KiB page the first touch is a page fault, and a multi-megabyte
// buffer takes thousands of them; on Linux a buffer of kLargeBufferBytes or more is therefore
// placed on 2 MiB boundaries and the kernel is asked to back it with huge pages, a fault per
// 2 MiB. Everywhere else, and for smaller buffers, it is an ordinary allocation.

// Allocations from this size on take the large path.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{1} << 20;

// Alignment and size step of the large path: one huge page.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// bytes of memory aligned for any fundamental type; throws std::bad_alloc when there are none.
[[nodiscard]] void* allocate_buffer(std::size_t bytes);

// Returns memory from allocate_buffer; bytes must be the size it was asked for.
void release_buffer(void* buffer, std::size_t bytes) noexcept;

// A standard allocator over allocate_buffer, for containers that may grow large.
template <typename T>
struct LargeBufferAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;

  LargeBufferAllocator() noexcept = default;
  template <typename U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

  [[nodiscard]] T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(allocate_buffer(count * sizeof(T)));
  }
  void deallocate(T* buffer, std::size_t count) noexcept {
    release_buffer(buffer, count * sizeof(T));
  }

  template <typename U>
  friend bool operator==(const LargeBufferAllocator&, const LargeBufferAllocator<U>&) noexcept {
    return true;  // stateless: any one releases what another allocated
  }
};

// Bytes that may be large: pixels of a canvas or shape sheet, a disk image loaded whole.
using ByteBuffer = std::vector<std::uint8_t, LargeBufferAllocator<std::uint8_t>>;
