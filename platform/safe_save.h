#pragma once

#include <functional>
#include <ostream>

// Saving a file the user keeps (a shape sheet, MAP.BIN, a disk image) so that it is never
// half-written and never lost: the new contents go to a temporary file beside the target,
// which replaces the target only once every byte is written, on the disk and closed.
//
// - On Linux the temporary file has no name while it is written (O_TMPFILE), where the file
//   system allows it: a save killed at any moment leaves nothing beside the target. Once
//   complete it is linked under a marked name (below) and renamed over the target in the
//   next step, or linked straight under the target's name when there was no file yet.
// - Elsewhere (Windows, other systems, a file system without O_TMPFILE) the temporary file
//   has a name from the start: the target's own name, the marker ".mosaic-save-" and six
//   random letters and digits, e.g. "OV_Orvane.fdi.mosaic-save-x3Lq9Z". A save that is killed
//   may leave it. The next save of the same target removes such files of its own that were
//   last written more than a minute ago (a younger one may belong to a save under way); it
//   removes no other file, and no file named so for another target.
// - A symbolic link is followed to the file it names; the link itself stays a link, and the
//   temporary file is made beside the file it names.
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

// The kind of temporary file a save writes into.
enum class SaveTemporary {
  kUnnamedWherePossible,  // a file with no name where the system allows it (the rule)
  kNamed,                 // a named one always: how a save goes where there is no other way
};

// Writes the contents through write_contents, which returns false when it could not produce
// them (the stream's own state is checked as well). write_contents is called once.
[[nodiscard]] SaveResult save_file(const char* path,
                                   const std::function<bool(std::ostream&)>& write_contents,
                                   SaveTemporary temporary = SaveTemporary::kUnnamedWherePossible);
