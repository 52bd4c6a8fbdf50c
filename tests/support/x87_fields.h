// The x87's 80-bit long double, field by field: how the hardware stores the
// extended format, for the tests that hold the software Extended against it.
// The ten bytes are read and written one by one, little-endian as the x87
// keeps them, so the helpers mean the same on every host; the long double
// ones are meaningful only where long double is the x87's (their callers
// check).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace tally {

struct X87Fields {
  bool negative = false;
  std::uint16_t biased_exponent = 0;
  std::uint64_t significand = 0;  // the explicit integer bit included
  bool operator==(const X87Fields&) const = default;
};

using X87Bytes = std::array<unsigned char, 10>;

// Bytes 0-7 the significand, lowest byte first; bytes 8-9 the biased
// exponent, its lowest byte first, and the sign in the top bit of byte 9.
inline X87Bytes x87_bytes_of(const X87Fields& fields) {
  X87Bytes bytes{};
  for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(fields.significand >> (8 * i));
  const unsigned top = (fields.negative ? 0x8000u : 0u) | (fields.biased_exponent & 0x7FFFu);
  bytes[8] = static_cast<unsigned char>(top);
  bytes[9] = static_cast<unsigned char>(top >> 8);
  return bytes;
}

inline X87Fields x87_fields_of(const X87Bytes& bytes) {
  std::uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = (significand << 8) | bytes[static_cast<std::size_t>(i)];
  const unsigned top = bytes[8] | (unsigned{bytes[9]} << 8);
  return {(top & 0x8000u) != 0, static_cast<std::uint16_t>(top & 0x7FFFu), significand};
}

inline X87Fields x87_fields_of(long double v) {
  X87Bytes bytes{};
  std::memcpy(bytes.data(), &v, bytes.size());
  return x87_fields_of(bytes);
}

inline long double x87_value_of(const X87Fields& fields) {
  long double result = 0;
  const X87Bytes bytes = x87_bytes_of(fields);
  std::memcpy(&result, bytes.data(), bytes.size());
  return result;
}

}  // namespace tally
