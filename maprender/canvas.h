#pragma once

#include <cstdint>
#include <span>

#include "bitmap/bitmap_writer.h"
#include "bitmap/palette_entry.h"
#include "maprender/shape_set.h"
#include "platform/large_buffer.h"

// The image of one whole continent, drawn by the renderer and saved by the output writer.
struct Bitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bit_count = 0;
  std::uint32_t data_size = 0;  // width x height x bytes per pixel
  ByteBuffer pixels;
  std::span<const PaletteEntry> palette;  // borrowed from the shape set; empty above 8 bits
};

// Makes the canvas for a shape set: one tile per cell of an 84 x 78 map, the set's bit count
// and palette, zero-filled pixels. Prints "error: memory exhausted!" and returns -1 when the
// pixels cannot be had, a size beyond 32 bits included.
[[nodiscard]] int make_canvas(Bitmap& canvas, const ShapeSet& shapes);

// The map tools' canvas: the record of a whole continent's image and room for a band of a few
// of its pixel rows, each band drawn and written before the next, so that no whole image is
// held and the band's pixels are still in the processor's cache when they are packed into the
// file.
struct BandedCanvas {
  Bitmap image;                // as make_canvas makes it, except that its pixels stay empty
  std::int32_t band_rows = 0;  // pixel rows to a band, at least 1
  ByteBuffer band;             // the pixels of one band
  RowEncoding encoding = RowEncoding::kMemory;  // stored when the shape set is packed
};

// Makes the banded canvas for a shape set, with the checks and message of make_canvas (the
// whole image must fit in 32 bits, as its file must); the band holds rows in the set's encoding.
// Returns 0, or -1 after "error: memory exhausted!".
[[nodiscard]] int make_banded_canvas(BandedCanvas& canvas, const ShapeSet& shapes);
