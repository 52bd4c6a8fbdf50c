#include "numeric/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tally {

namespace {

constexpr int intermediate_digits = 16;
constexpr int shown_digits = 7;

// Significant digits d1 d2 ... (d1 != 0, no trailing zeros) of a value
// 0.d1d2... x 10^decade.
struct SignificantDigits {
  std::string digits;
  int decade = 0;
};

void drop_trailing_zeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// The exact value rounded to nearest at the 16th significant digit. Every
// single widens exactly to a double, and the C library's %e conversion is
// exact, so this is the value's own expansion rounded once.
SignificantDigits sixteen_digits(float magnitude) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*e", intermediate_digits - 1, static_cast<double>(magnitude));
  // text is "d.ddddddddddddddde+XX"
  SignificantDigits result;
  result.digits.push_back(text[0]);
  result.digits.append(text + 2, intermediate_digits - 1);
  result.decade = std::atoi(text + intermediate_digits + 2) + 1;
  drop_trailing_zeros(result.digits);
  return result;
}

// Seven digits, half up on the 8th digit of the 16-digit string alone: that
// is what makes 123456.25 show 123456.3.
void round_to_shown_digits(SignificantDigits& value) {
  if (value.digits.size() <= static_cast<std::size_t>(shown_digits)) return;
  const bool round_up = value.digits[shown_digits] >= '5';
  value.digits.resize(shown_digits);
  if (round_up) {
    while (!value.digits.empty() && value.digits.back() == '9') value.digits.pop_back();
    if (value.digits.empty()) {
      value.digits = "1";
      ++value.decade;
    } else {
      ++value.digits.back();
    }
  }
  drop_trailing_zeros(value.digits);
}

std::string body_text(const SignificantDigits& value) {
  const std::string& digits = value.digits;
  const int count = static_cast<int>(digits.size());
  const int whole_digits = value.decade;               // digits before the point
  const int last_digit_power = value.decade - count;   // power of ten of the last digit
  if (whole_digits <= shown_digits && last_digit_power >= -shown_digits) {
    if (whole_digits <= 0) return "." + std::string(static_cast<std::size_t>(-whole_digits), '0') + digits;
    if (whole_digits >= count) return digits + std::string(static_cast<std::size_t>(whole_digits - count), '0');
    return digits.substr(0, static_cast<std::size_t>(whole_digits)) + "." +
           digits.substr(static_cast<std::size_t>(whole_digits));
  }
  std::string body(1, digits[0]);
  if (count > 1) body += "." + digits.substr(1);
  const int exponent = value.decade - 1;
  char exponent_text[16];
  std::snprintf(exponent_text, sizeof exponent_text, "E%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return body + exponent_text;
}

Text signed_display(bool negative, std::string_view body) {
  Text text(1, negative ? '-' : ' ');
  text.append(body);
  text.push_back(' ');
  return text;
}

Text radix_digits(std::int32_t v, unsigned bits_per_digit) {
  static constexpr char digit_characters[] = "0123456789ABCDEF";
  auto pattern = static_cast<std::uint32_t>(v);
  const std::uint32_t mask = (1u << bits_per_digit) - 1;
  Text reversed;
  do {
    reversed.push_back(digit_characters[pattern & mask]);
    pattern >>= bits_per_digit;
  } while (pattern != 0);
  return Text(reversed.rbegin(), reversed.rend());
}

}  // namespace

Text format_number(float x) {
  if (x == 0) return signed_display(false, "0");
  SignificantDigits value = sixteen_digits(std::fabs(x));
  round_to_shown_digits(value);
  return signed_display(x < 0, body_text(value));
}

Text format_integer(std::int16_t n) {
  const int magnitude = n < 0 ? -static_cast<int>(n) : n;
  return signed_display(n < 0, std::to_string(magnitude));
}

Text to_hex_text(std::int32_t v) { return radix_digits(v, 4); }
Text to_octal_text(std::int32_t v) { return radix_digits(v, 3); }


}  // namespace tally
