/*
 * Turns a text into a double in one forward pass. parse_number chooses the decimal or the radix
 * reader by a leading '&'; both draw characters from one shared Scanner and return a NumberRead. A
 * reader stops at the first character it cannot use, so that character is the possible type mark,
 * which parse_number checks against the flags in the NumberRead. The readers only record overflow
 * and range and leave the stopping to parse_number, which thereby fixes the order of the errors.
 */
#include "numeric/number_parse.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "base/stop.h"

namespace tally {

namespace {

constexpr int end_of_text = -1;
constexpr int significant_digit_limit = 18;
constexpr int exponent_limit = 32767;

// Reads the text one character at a time and never past its end.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  int peek() const {
    // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would equal end_of_text.
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : end_of_text;
  }
  void advance() {
    if (position_ < text_.size()) ++position_;
  }
  bool take(int character) {
    if (peek() != character) return false;
    advance();
    return true;
  }
  void skip_leading_blanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n') advance();
  }
  // Inside a decimal number carriage returns are blanks as well.
  void skip_decimal_blanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') advance();
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

bool is_digit(int c) { return c >= '0' && c <= '9'; }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// What the type mark rules need to know of the number just read.
struct NumberRead {
  double value = 0;
  bool has_digits = false;
  bool fits_int16 = false;
  bool fits_int32 = false;
  bool overflowed = false;
};

// Correctly rounded conversion in the "C" locale, whatever locale the
// program runs in.
double correctly_rounded(const std::string& decimal) {
  // Made once, on the first call, and kept for all later ones.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(decimal.c_str(), nullptr, c_locale);
}

NumberRead read_decimal(Scanner& scanner) {
  NumberRead number;
  scanner.skip_decimal_blanks();
  bool negative = false;
  if (scanner.take('+')) {
  } else if (scanner.take('-')) {
    negative = true;
  }

  // The value is significant_digits x 10^scale; digits after the 18th
  // significant one count as zeros.
  std::string significant_digits;
  // "12.50" gives the digits 1250 and scale -2, hence 1250e-2.
  int scale = 0;
  bool seen_point = false;
  for (;;) {
    // Blanks between digits are dropped: "1 2 3" reads as 123.
    scanner.skip_decimal_blanks();
    const int c = scanner.peek();
    if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (is_digit(c)) {
      number.has_digits = true;
      // Leading zeros do not use up the 18 digits, but behind the point they still shift the
      // value: "0.05" becomes 5e-2.
      if (c == '0' && significant_digits.empty()) {
        if (seen_point) --scale;
      } else if (significant_digits.size() < static_cast<std::size_t>(significant_digit_limit)) {
        significant_digits.push_back(static_cast<char>(c));
        if (seen_point) --scale;
      } else if (!seen_point) {
        // A dropped digit before the point still counts as a place: 20 digits keep 18 and get
        // scale 2. Behind the point it changes nothing.
        ++scale;
      }
    } else {
      // A second point ends the number too, so "1.2.3" gives 1.2.
      break;
    }
    scanner.advance();
  }

  bool has_exponent_letter = false;
  int exponent = 0;
  scanner.skip_decimal_blanks();
  if (const int letter = upper(scanner.peek()); letter == 'E' || letter == 'D') {
    // The letter counts even without digits behind it: "5E" is 5, but no longer an integer for the
    // type marks.
    has_exponent_letter = true;
    scanner.advance();
    scanner.skip_decimal_blanks();
    bool exponent_negative = false;
    if (scanner.take('+')) {
    } else if (scanner.take('-')) {
      exponent_negative = true;
    }
    for (;;) {
      scanner.skip_decimal_blanks();
      if (!is_digit(scanner.peek())) break;
      exponent = exponent * 10 + (scanner.peek() - '0');
      // Limiting after each digit keeps the int from overflowing, however long the exponent is.
      if (exponent > exponent_limit) exponent = exponent_limit;
      scanner.advance();
    }
    if (exponent_negative) exponent = -exponent;
  }
  // Lets a type mark stand apart from its number, as in "12 %".
  scanner.skip_decimal_blanks();

  // Without a nonzero digit the value stays 0, whatever the sign or exponent: "0E999" does not
  // overflow.
  if (!significant_digits.empty()) {
    const double magnitude =
        correctly_rounded(significant_digits + "e" + std::to_string(scale + exponent));
    // Only the large side is flagged; 1E-400 quietly becomes 0.
    if (std::isinf(magnitude)) number.overflowed = true;
    number.value = negative ? -magnitude : magnitude;
  }
  const bool written_as_integer = number.has_digits && !seen_point && !has_exponent_letter;
  number.fits_int16 = written_as_integer && number.value >= -32768.0 && number.value <= 32767.0;
  number.fits_int32 =
      written_as_integer && number.value >= -2147483648.0 && number.value <= 2147483647.0;
  return number;
}

int radix_digit(int c, int radix) {
  const int u = upper(c);
  // 99 lies above both radixes, so other characters yield -1, as 8 and 9 do in octal.
  int digit = 99;
  if (is_digit(u)) digit = u - '0';
  else if (u >= 'A' && u <= 'F') digit = u - 'A' + 10;
  return digit < radix ? digit : -1;
}

NumberRead read_radix(Scanner& scanner, int radix) {
  NumberRead number;
  bool negative = false;
  if (scanner.take('+')) {
  } else if (scanner.take('-')) {
    negative = true;
  }
  // u modulo 2^32, and whether it ever went beyond 32 bits.
  std::uint32_t digits_value = 0;
  bool beyond_32_bits = false;
  for (int digit; (digit = radix_digit(scanner.peek(), radix)) >= 0; scanner.advance()) {
    number.has_digits = true;
    // Computed in 64 bits so that the carry is seen before the value is cut to 32.
    const std::uint64_t next = std::uint64_t{digits_value} * static_cast<unsigned>(radix) +
                               static_cast<unsigned>(digit);
    if (next > 0xFFFFFFFFu) beyond_32_bits = true;
    digits_value = static_cast<std::uint32_t>(next);
  }
  const std::uint32_t raw = negative ? 0u - digits_value : digits_value;
  const bool low_half_only = (raw >> 16) == 0;
  // A value that fills only the low 16 bits is read as a signed 16-bit number: &HFFFF is -1, while
  // &H10000 is 65536.
  const std::int32_t value = low_half_only ? static_cast<std::int16_t>(static_cast<std::uint16_t>(raw))
                                           : static_cast<std::int32_t>(raw);
  number.value = value;
  // Judges the digits as typed, not the wrapped value: &HFFFFFFFF yields -1 yet does not fit a &
  // mark.
  const bool signed_fits_int32 =
      number.has_digits && !beyond_32_bits && digits_value <= (negative ? 0x80000000u : 0x7FFFFFFFu);
  number.fits_int32 = signed_fits_int32;
  number.fits_int16 = signed_fits_int32 && value >= -32768 && value <= 32767;
  return number;
}

}  // namespace

double parse_number(std::string_view text, SourceLocation where) {
  Scanner scanner(text);
  scanner.skip_leading_blanks();
  NumberRead number;
  if (scanner.take('&')) {
    // A bare "&" means octal: "&17" is 15.
    int radix = 8;
    if (const int marker = upper(scanner.peek()); marker == 'H' || marker == 'O') {
      radix = marker == 'H' ? 16 : 8;
      scanner.advance();
    }
    number = read_radix(scanner, radix);
  } else {
    number = read_decimal(scanner);
  }

  // The type mark is looked at before an overflow is reported.
  const int mark = scanner.peek();
  if (mark == '%' && !number.fits_int16) error_stop(type_mismatch, where);
  if (mark == '&' && !number.fits_int32) error_stop(type_mismatch, where);
  // Only read_decimal sets this flag; radix digits beyond 32 bits wrap instead, so &H100000001
  // gives 1.
  if (number.overflowed) error_stop(overflow, where);
  return number.value;
}

}  // namespace tally
