// The x87's 80-bit long double, field by field: how the hardware stores the
// extended format, for the tests that hold the software Extended against it.
// Meaningful only where long double is the x87's (its callers check).
#pragma once

#include <cstdint>
#include <cstring>

namespace tally {

struct X87Fields {
  bool negative = false;
  std::uint16_t biased_exponent = 0;
  std::uint64_t significand = 0;  // the explicit integer bit included
  bool operator==(const X87Fields&) const = default;
};

// Bytes 0-7 the significand, bytes 8-9 the sign and the biased exponent.
inline X87Fields x87_fields_of(long double v) {
  unsigned char bytes[sizeof v] = {};
  std::memcpy(bytes, &v, 10);
  std::uint64_t significand;
  std::uint16_t top;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  return {(top & 0x8000u) != 0, static_cast<std::uint16_t>(top & 0x7FFFu), significand};
}

inline long double x87_value_of(const X87Fields& fields) {
  long double result = 0;
  unsigned char bytes[sizeof result] = {};
  const auto top = static_cast<std::uint16_t>((fields.negative ? 0x8000u : 0u) | fields.biased_exponent);
  std::memcpy(bytes, &fields.significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

}  // namespace tally
