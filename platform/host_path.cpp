/*
 * Widening and path construction share one try block, so a failed allocation in either becomes an
 * empty path.
 */
#include "platform/host_path.h"

#include <new>

#ifdef _WIN32
#include "platform/wide_text.h"
#endif

std::filesystem::path host_path(std::string_view utf8_path) {
  try {
#ifdef _WIN32
    return std::filesystem::path(widen(utf8_path));
#else
    return std::filesystem::path(utf8_path);
#endif
  } catch (const std::bad_alloc&) {
    return std::filesystem::path();
  }
}
