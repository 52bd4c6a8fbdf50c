// format_number against the independent big-integer derivation on a sample
// of all bit patterns and on the boundary classes where the roundings and the
// layout switch.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "numeric/number_format.h"
#include "tests/support/number_format_reference.h"

namespace tally {
namespace {

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Patterns of a value and its neighbours, `reach` units in the last place
// either way, within the finite positive singles.
void add_neighbourhood(std::vector<std::uint32_t>& patterns, float centre, int reach) {
  const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(std::fabs(centre)));
  for (std::int64_t offset = -reach; offset <= reach; ++offset) {
    const std::int64_t pattern = bits + offset;
    if (pattern >= 0 && pattern < 0x7F800000) patterns.push_back(static_cast<std::uint32_t>(pattern));
  }
}

std::vector<std::uint32_t> boundary_patterns() {
  std::vector<std::uint32_t> patterns;
  for (int decade = -45; decade <= 38; ++decade) {
    const double ten_power = std::pow(10.0, decade);
    add_neighbourhood(patterns, static_cast<float>(ten_power), 16);                // powers of ten
    add_neighbourhood(patterns, static_cast<float>(0.99999995 * ten_power), 16);   // 7 nines, carry
    add_neighbourhood(patterns, static_cast<float>(0.999999949 * ten_power), 16);
    add_neighbourhood(patterns, static_cast<float>(1.00000005 * ten_power), 16);
  }
  for (std::uint32_t denormal = 0; denormal < 4096; ++denormal) patterns.push_back(denormal);
  add_neighbourhood(patterns, from_bits(0x00800000u), 64);  // smallest normal
  add_neighbourhood(patterns, from_bits(0x007FFFFFu), 64);  // largest denormal
  add_neighbourhood(patterns, std::numeric_limits<float>::max(), 64);
  for (std::uint32_t whole = 9999980; whole <= 10000020; ++whole)
    patterns.push_back(std::bit_cast<std::uint32_t>(static_cast<float>(whole)));
  return patterns;
}

void expect_agreement(std::uint32_t pattern, int& disagreements) {
  for (const std::uint32_t sign : {0u, 0x80000000u}) {
    const float value = from_bits(pattern | sign);
    const Text library = format_number(value);
    const std::string independent = reference::display_text(value);
    if (library != independent && ++disagreements <= 10)
      ADD_FAILURE() << std::hex << "pattern 0x" << (pattern | sign) << ": format_number gives \""
                    << library << "\", the exact expansion gives \"" << independent << "\"";
  }
}

TEST(FormatNumberAgainstExactExpansion, SampleOfAllPatterns) {
  int disagreements = 0;
  int checked = 0;
  // About 2^31 / 20011 patterns, spread over every exponent.
  for (std::uint64_t pattern = 0; pattern < 0x7F800000u; pattern += 20011u, ++checked)
    expect_agreement(static_cast<std::uint32_t>(pattern), disagreements);
  EXPECT_GT(checked, 100000);
  EXPECT_EQ(disagreements, 0);
}

TEST(FormatNumberAgainstExactExpansion, BoundaryClasses) {
  int disagreements = 0;
  const std::vector<std::uint32_t> patterns = boundary_patterns();
  for (const std::uint32_t pattern : patterns) expect_agreement(pattern, disagreements);
  EXPECT_GT(patterns.size(), 10000u);
  EXPECT_EQ(disagreements, 0);
}

TEST(FormatNumberAgainstExactExpansion, ReferenceReproducesTheStatedTable) {
  // The independent derivation itself must give the stated texts.
  EXPECT_EQ(reference::display_text(123456.25f), " 123456.3 ");
  EXPECT_EQ(reference::display_text(0.0099999998f), " .01 ");
  EXPECT_EQ(reference::display_text(from_bits(0x00000001u)), " 1.401298E-45 ");
  EXPECT_EQ(reference::display_text(from_bits(0xFF7FFFFFu)), "-3.402823E+38 ");
  EXPECT_EQ(reference::display_text(0.01234567f), " 1.234567E-02 ");
  EXPECT_EQ(reference::display_text(1e-07f), " .0000001 ");
  EXPECT_EQ(reference::display_text(1234000.0f), " 1234000 ");
  EXPECT_EQ(reference::display_text(-0.5f), "-.5 ");
}

}  // namespace
}  // namespace tally
