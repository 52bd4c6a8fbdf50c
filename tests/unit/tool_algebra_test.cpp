/*
 * Checks the algebra result screen by laying out a fresh tool for each number in a table, drawing
 * the screen and comparing the work area with the rows that number should give. A table entry
 * holds finished display texts, so both the arithmetic and the number formatting are under test.
 * Rows whose condition fails are left out of the expected list and must stay blank.
 */
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/tool_screens.h"

namespace tally {
namespace {

using testing::Placed;

struct AlgebraCase {
  const char* name;
  float x;
  // Value texts of rows 8 to 12, or nullptr for a row that stays blank.
  const char* absolute;
  const char* rounded;
  const char* fractions_dropped;
  const char* logarithm;
  const char* exponential;
};

// Neighbouring singles, given as bit patterns because both display as 88.02969. The exponential
// row needs x below the upper one: e to the lower one still shows 1.701402E+38, and at the bound
// itself the row is gone.
const float row12_bound = std::bit_cast<float>(std::uint32_t{0x42B00F34});
const float below_row12_bound = std::bit_cast<float>(std::uint32_t{0x42B00F33});

// Rounded needs -32768 < x < 32767, tested before rounding, so -32767.5 may still show -32768. The
// logarithm needs x above 0.
const AlgebraCase algebra_cases[] = {
    {"zero", 0.0f, " 0 ", " 0 ", " 0 ", nullptr, " 1 "},
    {"one", 1.0f, " 1 ", " 1 ", " 1 ", " 0 ", " 2.718282 "},
    {"minus 2.5: ties to even, floor downwards", -2.5f, " 2.5 ", "-2 ", "-3 ", nullptr, " .082085 "},
    {"-32767.5: ties to even reach -32768 inside the bounds", -32767.5f, " 32767.5 ", "-32768 ",
     "-32768 ", nullptr, " 0 "},
    {"32766.5: ties to even stay at 32766", 32766.5f, " 32766.5 ", " 32766 ", " 32766 ",
     " 10.39716 ", nullptr},
    {"3.5: ties to even upwards", 3.5f, " 3.5 ", " 4 ", " 3 ", " 1.252763 ", " 33.11545 "},
    {"32767: no Rounded, no exponential", 32767.0f, " 32767 ", nullptr, " 32767 ", " 10.39718 ",
     nullptr},
    {"minus 32768: exponential underflows to 0", -32768.0f, " 32768 ", nullptr, "-32768 ", nullptr,
     " 0 "},
    {"100", 100.0f, " 100 ", " 100 ", " 100 ", " 4.60517 ", nullptr},
    {"the row 12 bound itself", row12_bound, " 88.02969 ", " 88 ", " 88 ", " 4.477674 ", nullptr},
    {"the single below the row 12 bound", below_row12_bound, " 88.02969 ", " 88 ", " 88 ",
     " 4.477674 ", " 1.701402E+38 "},
};

TEST(AlgebraScreen, ShowsEachLineWhoseConditionHolds) {
  for (const AlgebraCase& test_case : algebra_cases) {
    testing::ToolOnMemoryConsole setup;
    Tool& tool = setup.tool;
    testing::prepare_result_screen(tool, test_case.x);

    show_algebra_screen(tool);

    std::vector<Placed> expected = {{7, 5, "Algebra", 15}};
    const auto add = [&](int row, const char* label, const char* value) {
      if (value != nullptr) expected.push_back({row, 10, std::string(label) + value, 14});
    };
    add(8, "Absolute Value:        ", test_case.absolute);
    add(9, "Rounded:               ", test_case.rounded);
    add(10, "Fractions Dropped:     ", test_case.fractions_dropped);
    add(11, "Natural Logarithm:     ", test_case.logarithm);
    add(12, "Base of Natural Log.:  ", test_case.exponential);
    testing::expect_work_area(tool.screen, expected, test_case.name);
    EXPECT_EQ(tool.current_number, test_case.x) << test_case.name << ": the number is only read";
  }
}

}  // namespace
}  // namespace tally
