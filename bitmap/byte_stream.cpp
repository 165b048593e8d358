/*
 * Two stream buffers over memory let std::istream and std::ostream code work without a file. The
 * reading buffer makes the caller's bytes its get area, so extraction needs no refill and a seek
 * only moves the get pointer. The writing buffer sets no put area, so what is written arrives in
 * overflow() or xsputn() and is appended to the caller's ByteBuffer at once.
 */
#include "bitmap/byte_stream.h"

#include <new>
#include <stdexcept>

ByteReadStream::ByteReadStream(std::span<const std::uint8_t> bytes)
    : std::istream(nullptr), buffer_(bytes) {
  // The base is built before buffer_, hence the null buffer at first; rdbuf() also clears the
  // badbit which that null set.
  rdbuf(&buffer_);
}

ByteReadStream::Buffer::Buffer(std::span<const std::uint8_t> bytes) {
  // The get area only ever reads: the cast away from const is what std::streambuf asks for.
  char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  setg(begin, begin, begin + bytes.size());
}

ByteReadStream::Buffer::pos_type ByteReadStream::Buffer::seekoff(off_type offset,
                                                                 std::ios_base::seekdir from,
                                                                 std::ios_base::openmode which) {
  if ((which & std::ios_base::in) == 0) return pos_type(off_type(-1));
  off_type base = 0;
  if (from == std::ios_base::cur) {
    base = gptr() - eback();
  } else if (from == std::ios_base::end) {
    base = egptr() - eback();
  }
  const off_type size = egptr() - eback();
  // Testing the offset against the room on either side avoids overflow in base + offset. At
  // position 6 of 100, -7 fails and 94 reaches the end, which is allowed.
  if (offset < -base || offset > size - base) return pos_type(off_type(-1));
  const off_type target = base + offset;
  setg(eback(), eback() + target, egptr());
  return pos_type(target);
}

ByteReadStream::Buffer::pos_type ByteReadStream::Buffer::seekpos(pos_type position,
                                                                 std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

ByteWriteStream::ByteWriteStream(ByteBuffer& bytes) : std::ostream(nullptr), buffer_(bytes) {
  rdbuf(&buffer_);
}

ByteWriteStream::Buffer::int_type ByteWriteStream::Buffer::overflow(int_type c) {
  // An eof argument carries no character, so nothing is appended and success is reported.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char_type one = traits_type::to_char_type(c);
  return xsputn(&one, 1) == 1 ? c : traits_type::eof();
}

std::streamsize ByteWriteStream::Buffer::xsputn(const char_type* text, std::streamsize count) {
  if (count <= 0) return 0;
  try {
    const auto* from = reinterpret_cast<const std::uint8_t*>(text);
    bytes_.insert(bytes_.end(), from, from + count);
  } catch (const std::bad_alloc&) {
    // A short count makes the ostream set badbit, so callers see a failed write and not an
    // exception.
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }
  return count;
}
