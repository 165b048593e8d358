#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <streambuf>

#include "platform/large_buffer.h"

// Streams over bytes in memory, so that the BMP reader and writer, which work on streams, read a
// file that is given as bytes and write one into memory.

// Reads borrowed bytes as a file is read: the reader may seek anywhere in them and ask where the
// end is. The bytes must outlive the stream.
class ByteReadStream : public std::istream {
 public:
  explicit ByteReadStream(std::span<const std::uint8_t> bytes);

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::span<const std::uint8_t> bytes);

   protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir from,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  };
  Buffer buffer_;
};

// Appends what is written to a byte buffer; a buffer that cannot grow fails the write, as a full
// disk fails a file's.
class ByteWriteStream : public std::ostream {
 public:
  explicit ByteWriteStream(ByteBuffer& bytes);

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(ByteBuffer& bytes) : bytes_(bytes) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;

   private:
    ByteBuffer& bytes_;
  };
  Buffer buffer_;
};
