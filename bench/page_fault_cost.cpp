// What one page fault costs on the machine at hand: touches fresh 4 KiB pages of a new mapping,
// one byte each, and prints the wall time per minor fault in microseconds, as the kernel counted
// the faults. The end-to-end script runs it beside the tools, so that a tool's fault count can
// be read as time.
//
// usage: mosaic_page_fault_cost [PAGES]   (default 2048 pages, 8 MiB)
#include <sys/mman.h>
#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kPageBytes = 4096;

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

}  // namespace

int main(int argc, char** argv) {
  const long pages = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2048;
  if (argc > 2 || pages < 1 || pages > 1 << 20) {
    std::printf("usage: mosaic_page_fault_cost [PAGES]\n");
    return 1;
  }
  const std::size_t bytes = static_cast<std::size_t>(pages) * kPageBytes;
  void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    std::printf("error: no memory for %ld pages\n", pages);
    return 1;
  }
  // Small pages whatever the huge page mode: one fault per page touched.
  (void)madvise(mapping, bytes, MADV_NOHUGEPAGE);
  auto* volatile bytes_at = static_cast<std::uint8_t*>(mapping);

  const long faults_before = minor_faults();
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t offset = 0; offset < bytes; offset += kPageBytes)
    bytes_at[offset] = 1;
  const auto end = std::chrono::steady_clock::now();
  const long faults = minor_faults() - faults_before;

  const double us = std::chrono::duration<double, std::micro>(end - start).count();
  std::printf("%.2f\n", us / static_cast<double>(faults > 0 ? faults : 1));
  munmap(mapping, bytes);
  return 0;
}
