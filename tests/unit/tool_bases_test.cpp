/*
 * Draws the number-base screen for each number in a table, on a fresh tool, and compares the work
 * area with the expected rows. The decimal text appears for every number. The two rows below it
 * show digits together or the out-of-range text together.
 */
#include <string>
#include <vector>

#include "tests/support/tool_screens.h"

namespace tally {
namespace {

using testing::Placed;

struct BasesCase {
  const char* name;
  float x;
  const char* decimal;
  // octal must be set whenever this is, since only this pointer is tested before both are used.
  const char* hexadecimal;  // nullptr: both rows show "Out of range"
  const char* octal;
};

// The limits apply before rounding: 65534.6 lies below 65535 and then rounds to FFFF, while 65535
// itself is refused. Negative results show as 32-bit two's complement, so -32768 becomes FFFF8000.
const BasesCase bases_cases[] = {
    {"zero", 0.0f, " 0 ", "0", "0"},
    {"255.5 rounds to the even 256", 255.5f, " 255.5 ", "100", "400"},
    {"254.5 rounds to the even 254", 254.5f, " 254.5 ", "FE", "376"},
    {"65534.6 reaches 65535 from inside", 65534.6f, " 65534.6 ", "FFFF", "177777"},
    {"-32767.9 reaches -32768 from inside", -32767.9f, "-32767.9 ", "FFFF8000", "37777700000"},
    {"65535 is outside", 65535.0f, " 65535 ", nullptr, nullptr},
    {"-32768 is outside", -32768.0f, "-32768 ", nullptr, nullptr},
    {"-1 in two's complement", -1.0f, "-1 ", "FFFFFFFF", "37777777777"},
    {"1E+06 is outside", 1e6f, " 1000000 ", nullptr, nullptr},
};

TEST(BasesScreen, ShowsHexadecimalAndOctalOrOutOfRange) {
  for (const BasesCase& test_case : bases_cases) {
    testing::ToolOnMemoryConsole setup;
    Tool& tool = setup.tool;
    testing::prepare_result_screen(tool, test_case.x);

    show_bases_screen(tool);

    std::vector<Placed> expected = {{7, 5, std::string(" Decimal:  ") + test_case.decimal, 15}};
    if (test_case.hexadecimal != nullptr) {
      expected.push_back({8, 10, std::string("Hexidecimal:  ") + test_case.hexadecimal, 14});
      expected.push_back({9, 10, std::string("Octal:  ") + test_case.octal, 14});
    } else {
      expected.push_back({8, 10, "Out of range", 14});
      expected.push_back({9, 10, "Out of range", 14});
    }
    testing::expect_work_area(tool.screen, expected, test_case.name);
  }
}

}  // namespace
}  // namespace tally
