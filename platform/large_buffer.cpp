#include "platform/large_buffer.h"

#ifdef MOSAIC_BENCHMARK_SWITCHES
#include <cstdlib>
#include <cstring>
#endif

// Under AddressSanitizer every buffer stays an ordinary allocation, guarded by its red zones.
#if defined(__SANITIZE_ADDRESS__)
#define MOSAIC_PLAIN_BUFFERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOSAIC_PLAIN_BUFFERS 1
#endif
#endif

#if defined(__linux__) && !defined(MOSAIC_PLAIN_BUFFERS)
#define MOSAIC_HUGE_PAGE_BUFFERS 1
#include <sys/mman.h>
#endif

namespace {

#ifdef MOSAIC_HUGE_PAGE_BUFFERS

// Whether large buffers take the huge page path. Only a benchmark build reads the environment,
// to time the same programs both ways (MOSAIC_NO_HUGE_PAGES=1); the tools themselves take no
// configuration from it. Read once, so that a buffer is released the way it was allocated.
bool huge_pages_wanted() {
#ifdef MOSAIC_BENCHMARK_SWITCHES
  static const bool wanted = [] {
    const char* value = std::getenv("MOSAIC_NO_HUGE_PAGES");
    return value == nullptr || std::strcmp(value, "1") != 0;
  }();
  return wanted;
#else
  return true;
#endif
}

bool takes_large_path(std::size_t bytes) {
  return bytes >= kLargeBufferBytes && huge_pages_wanted();
}

// The mapped length of a large buffer: whole huge pages, so that the kernel may back each one
// whole. 0 when it cannot be expressed.
std::size_t mapped_length(std::size_t bytes) {
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePageBytes) return 0;
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

// Maps one huge page more than needed and unmaps what lies outside the aligned range.
void* map_large_buffer(std::size_t bytes) {
  const std::size_t length = mapped_length(bytes);
  if (length == 0) throw std::bad_alloc();
  const std::size_t reserved = length + kHugePageBytes;
  void* mapping =
      mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  auto* const first = static_cast<std::uint8_t*>(mapping);
  const auto address = reinterpret_cast<std::uintptr_t>(mapping);
  const std::size_t head = (kHugePageBytes - address % kHugePageBytes) % kHugePageBytes;
  std::uint8_t* const buffer = first + head;
  if (head != 0) munmap(first, head);
  munmap(buffer + length, reserved - head - length);
  // Without the advice (no transparent huge pages in this kernel) the buffer is an ordinary
  // mapping of 4 KiB pages, which is all that is lost.
  (void)madvise(buffer, length, MADV_HUGEPAGE);
  return buffer;
}

#endif

}  // namespace

void* allocate_buffer(std::size_t bytes) {
#ifdef MOSAIC_HUGE_PAGE_BUFFERS
  if (takes_large_path(bytes)) return map_large_buffer(bytes);
#endif
  return ::operator new(bytes);
}

void release_buffer(void* buffer, [[maybe_unused]] std::size_t bytes) noexcept {
  if (buffer == nullptr) return;
#ifdef MOSAIC_HUGE_PAGE_BUFFERS
  if (takes_large_path(bytes)) {
    munmap(buffer, mapped_length(bytes));
    return;
  }
#endif
  // The unsized form: sized deallocation is not declared by every compiler by default.
  ::operator delete(buffer);
}
