// Extended where it must decide as the x87 does, on every architecture:
// NaN operands, the encodings the x87 refuses, and the function results
// that lie a hair from a halfway point. The expected bits are the x87's (for
// the operand rules; where this machine has one, the same table is checked
// against it) and the exactly rounded values (for the near ties).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "numeric/extended.h"
#include "tests/support/x87_fields.h"

namespace tally {
namespace {

// Builds a value from its raw encoding. The exponent is biased by 16383 and the top bit of the
// significand is the explicit integer bit, so 1 is exponent 0x3FFF with significand
// 0x8000000000000000.
Extended fields(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return Extended::from_fields(negative, exponent, significand);
}

// The tests compare this text instead of the values, since a NaN equals nothing, not even itself,
// and == cannot tell the two zeros apart. The default NaN prints as "-7FFF:C000000000000000"; the
// longest text is 22 characters and a terminator.
std::string bits(Extended v) {
  char text[40];
  std::snprintf(text, sizeof text, "%c%04X:%016llX", v.negative() ? '-' : '+', v.biased_exponent(),
                static_cast<unsigned long long>(v.significand()));
  return text;
}

// The x87's default NaN (its "real indefinite").
const Extended default_nan = fields(true, 0x7FFF, 0xC000000000000000u);

const Extended one = Extended(1);
// Bit 62, the top fraction bit, marks a NaN as quiet. The number in each name is what the low bits
// hold, so that a result shows which operand it came from.
const Extended quiet_1 = fields(false, 0x7FFF, 0xC000000000000001u);
const Extended quiet_2_negative = fields(true, 0x7FFF, 0xC000000000000002u);
const Extended quiet_1_negative = fields(true, 0x7FFF, 0xC000000000000001u);
// Bit 62 is clear here, and the low bits must not all be zero or this would be an infinity.
// Quieting sets bit 62 and keeps the rest: 0x8000000000000005 becomes 0xC000000000000005.
const Extended signalling_5 = fields(false, 0x7FFF, 0x8000000000000005u);
const Extended signalling_3_negative = fields(true, 0x7FFF, 0x8000000000000003u);

// Encodings with the exponent set and the integer bit clear.
const Extended unnormal_zero = fields(false, 0x1234, 0);
// Read by the plain formula this would be 0.5, but with the integer bit clear under a nonzero
// exponent it must be refused as an operand.
const Extended unnormal = fields(false, 0x3FFF, 0x4000000000000000u);
// A true infinity has the same exponent with significand 0x8000000000000000.
const Extended pseudo_infinity = fields(false, 0x7FFF, 0);
// Differs from quiet_1 and from a signalling NaN of payload 1 in the top two bits alone, so a NaN
// test that looks just at the exponent and the low bits would take it for a real one.
const Extended pseudo_nan = fields(false, 0x7FFF, 0x4000000000000001u);
// Exponent 0 with the integer bit set: the smallest normal exponent's value.
const Extended pseudo_denormal = fields(false, 0, 0x8000000000000001u);

struct BinaryCase {
  const char* what;
  Extended a;
  char operation;
  Extended b;
  Extended expected;
};

// Any character other than the first three divides, so a mistyped operation in the table would not
// be reported as such.
Extended apply(Extended a, char operation, Extended b) {
  switch (operation) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
  }
}

// An unsupported operand outranks any NaN, and a quiet NaN outranks a signalling one; then the
// larger significand wins, and on a tie the positive sign. The subtraction rows fail if a - b is
// computed as a + (-b), because that flips the sign of a NaN in b. A pseudo-denormal changes its
// exponent from 0 to 1 without changing value, as both exponents have the same scale.
const BinaryCase binary_cases[] = {
    {"of two quiet NaNs the larger significand", quiet_1, '+', quiet_2_negative, quiet_2_negative},
    {"the larger significand whichever comes first", quiet_2_negative, '*', quiet_1, quiet_2_negative},
    {"two signalling NaNs: the larger, quieted", signalling_5, '+', signalling_3_negative,
     fields(false, 0x7FFF, 0xC000000000000005u)},
    {"a quiet NaN over a signalling one", signalling_5, '/', quiet_1, quiet_1},
    {"a quiet NaN over a signalling one with a larger payload", quiet_2_negative, '-', signalling_5,
     quiet_2_negative},
    {"equal significands: the positive one", quiet_1_negative, '+', quiet_1, quiet_1},
    {"equal significands, the other order", quiet_1, '*', quiet_1_negative, quiet_1},
    {"a subtracted NaN keeps its own sign", one, '-', quiet_1_negative, quiet_1_negative},
    {"a subtracted NaN of two keeps its sign too", quiet_1_negative, '-', quiet_1, quiet_1},
    {"a signalling NaN and a number: the NaN quieted", one, '+', signalling_5,
     fields(false, 0x7FFF, 0xC000000000000005u)},
    {"division by an unnormal zero", one, '/', unnormal_zero, default_nan},
    {"an unnormal zero divided", unnormal_zero, '/', one, default_nan},
    {"an unnormal zero by itself", unnormal_zero, '/', unnormal_zero, default_nan},
    {"an unnormal zero added", unnormal_zero, '+', one, default_nan},
    {"an unnormal multiplied", unnormal, '*', one, default_nan},
    {"an unnormal beats a NaN", quiet_1, '+', unnormal, default_nan},
    {"a pseudo-infinity added", pseudo_infinity, '+', one, default_nan},
    {"a pseudo-NaN added", pseudo_nan, '+', one, default_nan},
    {"a pseudo-NaN beats a NaN", pseudo_nan, '-', quiet_1, default_nan},
    {"a pseudo-denormal plus zero is read as normal", pseudo_denormal, '+', Extended(0),
     fields(false, 1, 0x8000000000000001u)},
    {"a pseudo-denormal times one", pseudo_denormal, '*', one, fields(false, 1, 0x8000000000000001u)},
};

TEST(ExtendedRules, NanAndUnsupportedOperandsOfTheArithmetic) {
  for (const BinaryCase& c : binary_cases)
    EXPECT_EQ(bits(apply(c.a, c.operation, c.b)), bits(c.expected))
        << c.what << ": " << bits(c.a) << " " << c.operation << " " << bits(c.b);
}

struct UnaryCase {
  const char* name;
  // The pointer type selects the overload for Extended where a name such as sqrt has others too.
  Extended (*function)(Extended);
};

const UnaryCase unary_functions[] = {
    {"sqrt", sqrt}, {"floor", floor}, {"nearbyint", nearbyint}, {"sin", sin}, {"cos", cos},
    {"tan", tan},   {"atan", atan},   {"log", log},             {"exp", exp},
};

TEST(ExtendedRules, EveryFunctionQuietsANanAndRefusesAnUnsupportedOperand) {
  for (const UnaryCase& f : unary_functions) {
    // The operand is negative, so sqrt and log must look for a NaN before they reject negative
    // arguments; otherwise the payload 3 would be lost to the default NaN.
    EXPECT_EQ(bits(f.function(signalling_3_negative)), bits(fields(true, 0x7FFF, 0xC000000000000003u))) << f.name;
    EXPECT_EQ(bits(f.function(quiet_1)), bits(quiet_1)) << f.name;
    for (const Extended refused : {unnormal_zero, unnormal, pseudo_infinity, pseudo_nan})
      EXPECT_EQ(bits(f.function(refused)), bits(default_nan)) << f.name << " of " << bits(refused);
  }
}

TEST(ExtendedRules, UnsupportedOperandsCompareAndConvertAsNans) {
  for (const Extended refused : {unnormal_zero, unnormal, pseudo_infinity, pseudo_nan}) {
    // The integer bit has to be examined as well as the exponent: unnormal has the exponent of 1
    // and would otherwise pass for a finite number.
    EXPECT_TRUE(isnan(refused)) << bits(refused);
    EXPECT_FALSE(isinf(refused)) << bits(refused);
    EXPECT_FALSE(refused == refused) << bits(refused);
    EXPECT_FALSE(refused < one || refused > one || refused >= one) << bits(refused);
    // The conversions give the default NaN of the narrower format.
    std::uint64_t as_double;
    const double d = static_cast<double>(refused);
    // The bits are copied out because comparing a NaN as a double would tell nothing about its
    // sign or payload.
    std::memcpy(&as_double, &d, 8);
    EXPECT_EQ(as_double, 0xFFF8000000000000u) << bits(refused);
    std::uint32_t as_float;
    const float f = static_cast<float>(refused);
    std::memcpy(&as_float, &f, 4);
    EXPECT_EQ(as_float, 0xFFC00000u) << bits(refused);
    // Sign changes alone touch no operand rule.
    EXPECT_EQ(bits(fabs(-refused)), bits(refused));
  }
  // A NaN converted keeps the top of its payload, made quiet.
  std::uint64_t as_double;
  // A double keeps the upper 52 of the 63 fraction bits, so the low 11 go: 0x0400000000000800
  // shifted right by 11 is 0x0000800000000001. The quiet bit 0x0008000000000000 and the sign and
  // exponent 0xFFF make it 0xFFF8800000000001.
  const double d = static_cast<double>(fields(true, 0x7FFF, 0x8400000000000800u));
  std::memcpy(&as_double, &d, 8);
  EXPECT_EQ(as_double, 0xFFF8800000000001u);
}

// Results within 2^-125 of a halfway point of the 64-bit format, near 1
// (where the series' last terms decide the side) and near 0. Expected: the
// exact values rounded to nearest, from a 600-bit evaluation.
struct NearTie {
  const char* function;
  Extended (*evaluate)(Extended);
  Extended argument, expected;
};

// In the first row the argument is 2^-64, and exp of it is 1 + 2^-64 + 2^-129 and smaller terms.
// Values just above 1 are 2^-63 apart, so 1 + 2^-64 is the halfway point and the 2^-129 term alone
// decides to round up. If it is lost, the tie goes to the even neighbour, which is 1, and the last
// digit differs.
const NearTie near_ties[] = {
    {"exp", exp, fields(false, 0x3FBF, 0x8000000000000000u), fields(false, 0x3FFF, 0x8000000000000001u)},
    {"exp", exp, fields(false, 0x3FBF, 0x8000000000000001u), fields(false, 0x3FFF, 0x8000000000000001u)},
    {"exp", exp, fields(true, 0x3FBE, 0x8000000000000001u), fields(false, 0x3FFE, 0xFFFFFFFFFFFFFFFFu)},
    {"exp", exp, fields(true, 0x3FBE, 0x8000000000000002u), fields(false, 0x3FFE, 0xFFFFFFFFFFFFFFFFu)},
    {"exp", exp, fields(true, 0x3FBE, 0x8000000000000003u), fields(false, 0x3FFE, 0xFFFFFFFFFFFFFFFFu)},
    {"exp", exp, fields(true, 0x3FBF, 0xC000000000000000u), fields(false, 0x3FFE, 0xFFFFFFFFFFFFFFFFu)},
    {"cos", cos, fields(false, 0x3FDF, 0x8000000000000001u), fields(false, 0x3FFE, 0xFFFFFFFFFFFFFFFFu)},
    {"cos", cos, fields(false, 0x3FE2, 0x9383410C8174D112u), fields(false, 0x3FFE, 0xFFFFFFFFFFFFFFD5u)},
    {"cos", cos, fields(false, 0x3FE3, 0xE919D06C91A321E0u), fields(false, 0x3FFE, 0xFFFFFFFFFFFFFE57u)},
    {"cos", cos, fields(false, 0x3FE4, 0xD6EC599855FEE837u), fields(false, 0x3FFE, 0xFFFFFFFFFFFFFA5Cu)},
    {"log", log, fields(false, 0x3FFE, 0xFFFFFFFFFFFFFFFEu), fields(true, 0x3FC0, 0x8000000000000001u)},
};

TEST(ExtendedRules, FunctionResultsBesideAHalfwayPointRoundToTheRightSide) {
  for (const NearTie& c : near_ties)
    EXPECT_EQ(bits(c.evaluate(c.argument)), bits(c.expected)) << c.function << "(" << bits(c.argument) << ")";
}

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381

// Goes through the fields and not through a numeric conversion, so that payloads and refused
// encodings arrive unchanged.
Extended from_hardware(long double v) {
  const X87Fields f = x87_fields_of(v);
  return Extended::from_fields(f.negative, f.biased_exponent, f.significand);
}
long double to_hardware(Extended v) { return x87_value_of({v.negative(), v.biased_exponent(), v.significand()}); }

// The tables above hold on this machine's x87 itself.
TEST(ExtendedRules, TheOperandTablesAreTheX87s) {
  for (const BinaryCase& c : binary_cases) {
    // volatile keeps the compiler from working out the result itself, so the processor's own
    // answer is what gets compared.
    const volatile long double a = to_hardware(c.a), b = to_hardware(c.b);
    long double result;
    // Mirrors apply(), division as the default included; an operation added to one has to be added
    // to the other.
    switch (c.operation) {
      case '+': result = a + b; break;
      case '-': result = a - b; break;
      case '*': result = a * b; break;
      default: result = a / b; break;
    }
    EXPECT_EQ(bits(from_hardware(result)), bits(c.expected)) << c.what;
  }
  const volatile long double refused = to_hardware(unnormal);
  const volatile long double signalling = to_hardware(signalling_3_negative);
  // Of the functions in the unary table, the square root is the one compared with the hardware
  // here, for a refused operand and for a signalling NaN.
  EXPECT_EQ(bits(from_hardware(__builtin_sqrtl(refused))), bits(default_nan));
  EXPECT_EQ(bits(from_hardware(__builtin_sqrtl(signalling))), bits(fields(true, 0x7FFF, 0xC000000000000003u)));
  const double d = static_cast<double>(to_hardware(fields(true, 0x7FFF, 0x8400000000000800u)));
  std::uint64_t as_double;
  std::memcpy(&as_double, &d, 8);
  EXPECT_EQ(as_double, 0xFFF8800000000001u);
}

#endif

}  // namespace
}  // namespace tally
