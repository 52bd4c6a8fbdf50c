// A second, independent derivation of the display text of a single, for
// checking format_number: the exact decimal expansion of the value by
// big-integer arithmetic, the 16-digit and 7-digit roundings done on that
// digit string, and the layout built from digit positions. It shares no code
// with the library path (which uses the C library's %e conversion).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tally::reference {

// Unsigned big integer in base 10^9, least significant limb first.
class Decimal {
 public:
  explicit Decimal(std::uint32_t value) {
    do {
      limbs_.push_back(value % base);
      value /= base;
    } while (value != 0);
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % base);
      carry = product / base;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % base));
      carry /= base;
    }
  }

  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      const std::string part = std::to_string(*limb);
      text.append(9 - part.size(), '0');
      text += part;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t base = 1000000000u;
  std::vector<std::uint32_t> limbs_;
};

// Powers 5^k (k = 0..149) and 2^k (k = 0..104) as decimal big integers, made
// once: a single's exact value is m * 2^q with m < 2^24 and -149 <= q <= 104.
struct PowerTables {
  std::vector<Decimal> fives, twos;
  PowerTables() {
    Decimal five(1), two(1);
    for (int k = 0; k <= 149; ++k) {
      fives.push_back(five);
      five.multiply(5);
    }
    for (int k = 0; k <= 104; ++k) {
      twos.push_back(two);
      two.multiply(2);
    }
  }
};

inline const PowerTables& power_tables() {
  static const PowerTables tables;
  return tables;
}

// All the significant digits of |x| (x finite, nonzero) and the decade k of
// 0.d1d2... x 10^k.
struct ExactDecimal {
  std::string digits;
  int decade = 0;
};

inline ExactDecimal exact_decimal(float x) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu;
  const std::uint32_t field = bits >> 23;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  const std::uint32_t significand = field == 0 ? fraction : (fraction | 0x800000u);
  const int binary_exponent = field == 0 ? -149 : static_cast<int>(field) - 150;
  ExactDecimal exact;
  if (binary_exponent >= 0) {
    Decimal n = power_tables().twos[static_cast<std::size_t>(binary_exponent)];
    n.multiply(significand);
    exact.digits = n.digits();
    exact.decade = static_cast<int>(exact.digits.size());
  } else {
    // m * 2^q = m * 5^-q / 10^-q
    Decimal n = power_tables().fives[static_cast<std::size_t>(-binary_exponent)];
    n.multiply(significand);
    exact.digits = n.digits();
    exact.decade = static_cast<int>(exact.digits.size()) + binary_exponent;
  }
  while (exact.digits.back() == '0') exact.digits.pop_back();
  return exact;
}

// Round a digit string to `count` significant digits at the digit after
// them: `half_even` rounds ties to even (the exact tie at the 16th digit may
// go either way; the C library takes it to even), otherwise the first
// dropped digit alone decides, half up. Trailing zeros removed.
inline void round_digits(ExactDecimal& value, std::size_t count, bool half_even) {
  if (value.digits.size() > count) {
    const char next = value.digits[count];
    bool up;
    if (!half_even) {
      up = next >= '5';
    } else {
      const bool beyond = value.digits.find_first_not_of('0', count + 1) != std::string::npos;
      const bool odd = (value.digits[count - 1] - '0') % 2 == 1;
      up = next > '5' || (next == '5' && (beyond || odd));
    }
    value.digits.resize(count);
    if (up) {
      std::size_t i = count;
      while (i > 0 && value.digits[i - 1] == '9') value.digits[--i] = '0';
      if (i == 0) {
        value.digits.insert(value.digits.begin(), '1');
        value.digits.pop_back();
        ++value.decade;
      } else {
        ++value.digits[i - 1];
      }
    }
  }
  while (value.digits.size() > 1 && value.digits.back() == '0') value.digits.pop_back();
}

// The display text: sign position, body, one space.
inline std::string display_text(float x) {
  if (x == 0) return " 0 ";
  ExactDecimal value = exact_decimal(x);
  round_digits(value, 16, true);
  round_digits(value, 7, false);
  const int count = static_cast<int>(value.digits.size());
  std::string body;
  if (value.decade <= 7 && value.decade - count >= -7) {
    // Place each digit at its power of ten, 10^6 down to 10^-7.
    char places[14];
    for (char& place : places) place = '0';
    for (int i = 0; i < count; ++i) places[6 - (value.decade - 1 - i)] = value.digits[static_cast<std::size_t>(i)];
    std::string whole(places, places + 7), fraction(places + 7, places + 14);
    whole.erase(0, whole.find_first_not_of('0') == std::string::npos ? whole.size() : whole.find_first_not_of('0'));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    body = whole;
    if (!fraction.empty()) body += "." + fraction;
  } else {
    const int exponent = value.decade - 1;
    const int magnitude = exponent < 0 ? -exponent : exponent;
    body = value.digits.substr(0, 1);
    if (count > 1) body += "." + value.digits.substr(1);
    body += exponent < 0 ? "E-" : "E+";
    if (magnitude < 10) body += "0";
    body += std::to_string(magnitude);
  }
  return (std::signbit(x) ? "-" : " ") + body + " ";
}

}  // namespace tally::reference
