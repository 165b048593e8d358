#pragma once

#include <functional>
#include <ostream>

// Saving a file the user keeps (a shape sheet, MAP.BIN, a disk image) so that it is never
// half-written and never lost: the new contents go to a temporary file beside the target,
// which replaces the target only once every byte is written and the file is closed.
//
// - A symbolic link is followed to the file it names; the link itself stays a link.
// - The target keeps its permission bits; a new file gets the usual ones for a new file.
// - A read-only file (is_read_only in platform/host_fs: on Windows its read-only attribute,
//   elsewhere a mode without any write bit) is never replaced, whoever runs the program. The
//   rename that puts the new file in place asks nothing of the old file's own permission, and
//   root may open any file for writing: so the save looks at the bits itself.
// - Any other existing target that cannot be opened for writing (another user's file, an
//   immutable file, a read-only file system) is never replaced either.
// - A target that is not a regular file (a device, a FIFO) is written directly and never
//   removed or replaced.
// - On any failure the temporary file is removed and nothing else: the old file is untouched.
// The function prints nothing: the caller words the failure.

enum class SaveResult {
  kSaved,        // the target now holds exactly what write_contents wrote
  kReadOnly,     // the target is a read-only file; it is as it was
  kOpenFailed,   // nothing could be opened for writing; the target is as it was
  kWriteFailed,  // writing, closing or replacing failed; the target is as it was (a device
                 // or FIFO written directly may have received part of the contents)
};

// Writes the contents through write_contents, which returns false when it could not produce
// them (the stream's own state is checked as well).
[[nodiscard]] SaveResult save_file(const char* path,
                                   const std::function<bool(std::ostream&)>& write_contents);
