#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>

#include "bitmap/bitmap_writer.h"
#include "maprender/canvas.h"
#include "platform/large_buffer.h"

// What the file being written is, which decides how it is written.
enum class OutputFile {
  kMapOutput,  // one of the map tools' four maps: opened, cut to nothing and written in
               // place; a failed write leaves what was written so far
  kUserFile,   // a file the user keeps (a shape sheet): saved whole through a temporary file,
               // so that a failed write leaves the old file as it was
};

// Saves the canvas as a BMP file. Unless overwrite is nonzero, an existing name is only
// replaced after a yes on the console. Returns 0 when written, -1 otherwise (a "no" included)
// after "error: open '%s'" (nothing could be opened for writing) or "error: write bitmap '%s'"
// (the write failed). A user's file that is read-only is refused before the question, after
// "error: '%s' is read-only" (see refuse_read_only); a map output is opened as it always was.
[[nodiscard]] int write_map_bitmap(const char* file_name, const Bitmap& canvas, int overwrite,
                                   std::istream& answers,
                                   OutputFile output = OutputFile::kMapOutput);

// Saves a map output whose pixels are handed over a band of band_rows rows at a time, bottom band
// first, in the encoding given (see write_bitmap_bands), with the question, messages and result
// of write_map_bitmap:
// the same file that write_map_bitmap writes for a canvas of image's size, bit count and palette
// holding those pixels. image's own pixels are not read. Nothing is asked of rows before the
// file is open.
[[nodiscard]] int write_map_bitmap_bands(const char* file_name, const Bitmap& image,
                                         std::size_t band_rows, const PixelRowBands& rows,
                                         RowEncoding encoding, int overwrite,
                                         std::istream& answers);

// The bytes of the BMP file that write_map_bitmap writes for the canvas, into file (emptied
// first). Returns 0, or -1 after "error: create bitmap header" or "error: memory exhausted!".
[[nodiscard]] int encode_map_bitmap(const Bitmap& canvas, ByteBuffer& file);

// Saves the bytes of a whole BMP file as write_map_bitmap saves a kUserFile: after the overwrite
// question, through a temporary file, with the same messages. Returns 0, or -1.
[[nodiscard]] int save_bitmap_file(const char* file_name, std::span<const std::uint8_t> file,
                                   int overwrite, std::istream& answers);

// A file the user keeps that is marked read-only (platform's is_read_only) is never replaced,
// so no question is asked about it. Returns 0 when file_name is not such a file, -1 after
// "error: '<file_name>' is read-only".
[[nodiscard]] int refuse_read_only(const char* file_name);

// The overwrite question before a file is replaced: unless overwrite is nonzero and when
// file_name exists, prints "'<file_name>' already exists" and asks "overwrite ?". Returns 1 to
// go on (nothing there, overwrite given, or a yes), 0 after a no.
[[nodiscard]] int may_replace(const char* file_name, int overwrite, std::istream& answers);

// Prints "<question> (Y or N): "" and reads characters until Y/y (1) or N/n (0); others are
// skipped. At end of input it completes the line and returns 0.
[[nodiscard]] int ask_yes_no(const char* question, std::istream& answers);
