#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <vector>

#include "bitmap/bitmap_header.h"
#include "bitmap/palette_entry.h"
#include "platform/large_buffer.h"

// Slots: a null slot pointer means "none"; an empty vector is an empty slot, which receives a
// buffer of the needed size; a filled vector is filled in place and not cleared first. The
// caller owns what is in the slot afterwards, also after a failure.
using PaletteSlot = std::vector<PaletteEntry>;
using PixelSlot = ByteBuffer;

// Reads a BMP file into header, palette and pixels (memory encoding, top row first). With
// header_read nonzero the header has already been read by read_bitmap_header and the stream
// stands behind its 54 bytes. Returns kBitmapOk, kBitmapError (unreadable or rejected),
// kBitmapNoMemory or kBitmapNoPixelSlot.
[[nodiscard]] int read_bitmap(std::istream& file, BitmapHeader& header, PaletteSlot* palette,
                              PixelSlot* pixels, int header_read);

// Validates header, printing errors and warnings; may correct image_size. Returns kBitmapError
// when rejected, else the number of warnings printed.
[[nodiscard]] int check_bitmap_header(BitmapHeader& header);

// Reads and decodes the 54 header bytes, then checks them: check_bitmap_header's result, or
// kBitmapError for a short read or a bad magic.
[[nodiscard]] int read_bitmap_header(std::istream& file, BitmapHeader& header);

// Reads count (1 to 256) entries in one read into palette. kBitmapOk, or kBitmapError.
[[nodiscard]] int read_bitmap_palette(std::istream& file, std::span<PaletteEntry> palette,
                                      int count);
