#pragma once

#include <ostream>
#include <streambuf>

// A stream buffer that accepts every byte and keeps none: what is left of writing a file when
// the file system is taken away.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char_type*, std::streamsize count) override { return count; }
};

// An output stream over a NullBuffer.
class NullStream : public std::ostream {
 public:
  NullStream() : std::ostream(&buffer_) {}

 private:
  NullBuffer buffer_;
};
