/*
 * Checks the roots screen by comparing the work area with rows built from a table of numbers. Row
 * 7 names the root; rows 8 and 9 give a whole root, a simplified radical or a decimal value; rows
 * 10 to 14 give the first to fifth powers. A second table covers numbers that stop the screen with
 * an overflow error, where what was drawn before the stop must remain. The last test takes the
 * single just below one of those overflow limits.
 */
#include <string>
#include <vector>

#include "tests/support/tool_screens.h"

namespace tally {
namespace {

using testing::Placed;
using testing::root_sign;

// One number and its texts. powers needs four entries, since expected_rows reads indexes 0 to 3
// without looking at the size.
struct RootsCase {
  std::string name;
  float x;
  std::string shown;  // display text of x
  std::string row8;   // the text from column 10; empty for a blank row
  std::string row9;
  // Display texts of the second to fifth powers; empty for a blank row 14.
  std::vector<std::string> powers;
};

std::string root_line(const std::string& shown) { return " " + root_sign + shown + " ="; }
// The simplified radical a√b as row 8 shows it.
std::string radical(const std::string& coefficient, const std::string& radicand,
                    const std::string& suffix = "") {
  return coefficient + root_sign + radicand + suffix;
}

// A whole root uses row 8 alone, with no row 9. Otherwise square factors are moved out of the
// root: 1000 / 25 / 4 leaves 10, and 5 * 2 gives the coefficient 10. Without such a factor, or
// above 32767, row 8 stays blank and only the decimal appears. A negative number is treated by its
// magnitude with an i added to the root, and its odd powers keep the minus sign.
const std::vector<RootsCase> roots_cases = {
    {"zero: a whole root", 0.0f, " 0 ", " 0 ", "", {" 0 ", " 0 ", " 0 ", " 0 "}},
    {"16: a whole root", 16.0f, " 16 ", " 4 ", "", {" 256 ", " 4096 ", " 65536 ", " 1048576 "}},
    {"-16: an imaginary whole root, odd powers negative", -16.0f, "-16 ", " 4 i", "",
     {" 256 ", "-4096 ", " 65536 ", "-1048576 "}},
    {"8: coefficient 2, radicand 2", 8.0f, " 8 ", radical(" 2 ", " 2 "), "Exact:   2.828427 ",
     {" 64 ", " 512 ", " 4096 ", " 32768 "}},
    {"-8: the radical and the decimal carry the i", -8.0f, "-8 ", radical(" 2 ", " 2 ", "i"),
     "Exact:   2.828427 i", {" 64 ", "-512 ", " 4096 ", "-32768 "}},
    {"1000: divides by 25, then by 4", 1000.0f, " 1000 ", radical(" 10 ", " 10 "),
     "Exact:   31.62278 ", {" 1000000 ", " 1E+09 ", " 1E+12 ", " 1E+15 "}},
    {"32: 16 fits before 4", 32.0f, " 32 ", radical(" 4 ", " 2 "), "Exact:   5.656854 ",
     {" 1024 ", " 32768 ", " 1048576 ", " 3.355443E+07 "}},
    {"2: no square factor", 2.0f, " 2 ", "", "Exact:   1.414214 ", {" 4 ", " 8 ", " 16 ", " 32 "}},
    {"0.25: a fraction never fits a divisor", 0.25f, " .25 ", "", "Exact:   .5 ",
     {" .0625 ", " .015625 ", " 3.90625E-03 ", " 9.765625E-04 "}},
    {"40000: a whole root above the radical limit", 40000.0f, " 40000 ", " 200 ", "",
     {" 1.6E+09 ", " 6.4E+13 ", " 2.56E+18 ", " 1.024E+23 "}},
    {"40001: no radical above 32767", 40001.0f, " 40001 ", "", "Exact:   200.0025 ",
     {" 1.60008E+09 ", " 6.40048E+13 ", " 2.560256E+18 ", " 1.024128E+23 "}},
    {"90000000: no fifth power", 90000000.0f, " 9E+07 ", "", "Exact:   9486.833 ",
     {" 8.1E+15 ", " 7.29E+23 ", " 6.561E+31 ", ""}},
};

std::vector<Placed> expected_rows(const RootsCase& test_case) {
  std::vector<Placed> expected = {{7, 5, root_line(test_case.shown), 15}};
  if (!test_case.row8.empty()) expected.push_back({8, 10, test_case.row8, 14});
  if (!test_case.row9.empty()) expected.push_back({9, 10, test_case.row9, 14});
  expected.push_back({10, 5, test_case.shown + "^1:  " + test_case.shown, 15});
  const char* labels[4] = {"^ 2:  ", "^ 3:  ", "^ 4:  ", "^ 5:  "};
  // Index 0 is the second power on row 11, index 3 the fifth on row 14.
  for (std::size_t index = 0; index < 4; ++index)
    if (!test_case.powers[index].empty())
      expected.push_back({11 + static_cast<int>(index), 10,
                          test_case.shown + labels[index] + test_case.powers[index], 14});
  return expected;
}

TEST(RootsScreen, ShowsTheRootThreeWaysAndThePowers) {
  for (const RootsCase& test_case : roots_cases) {
    testing::ToolOnMemoryConsole setup;
    testing::prepare_result_screen(setup.tool, test_case.x);
    show_roots_screen(setup.tool);
    testing::expect_work_area(setup.tool.screen, expected_rows(test_case), test_case.name);
    EXPECT_EQ(setup.tool.current_number, test_case.x) << test_case.name;
  }
}

// The error must leave the rows drawn so far in place and add nothing after them. 89999992 is the
// next single below 90000000, for which the table above expects no fifth power; here the fifth
// power, about 5.9E+39, is attempted and exceeds the single range.
TEST(RootsScreen, StopsWithOverflowAfterWhatWasDrawnBefore) {
  const std::string fifth = " 8.999999E+07 ";
  const struct {
    const char* name;
    float x;
    std::vector<Placed> drawn;
  } overflow_cases[] = {
      {"89999992: the fifth power overflows after its label",
       89999992.0f,
       {{7, 5, root_line(" 8.999999E+07 "), 15},
        {9, 10, "Exact:   9486.833 ", 14},
        {10, 5, fifth + "^1:  " + fifth, 15},
        {11, 10, fifth + "^ 2:  " + " 8.099999E+15 ", 14},
        {12, 10, fifth + "^ 3:  " + " 7.289998E+23 ", 14},
        {13, 10, fifth + "^ 4:  " + " 6.560998E+31 ", 14},
        {14, 10, fifth + "^ 5:  ", 14}}},
      {"2000000000: the whole-root test overflows after row 7",
       2000000000.0f,
       {{7, 5, root_line(" 2E+09 "), 15}}},
      {"1073709056: the smallest magnitude whose root rounds to 32767.5",
       1073709056.0f,
       {{7, 5, root_line(" 1.073709E+09 "), 15}}},
      {"-1073709056: the same magnitude, negative",
       -1073709056.0f,
       {{7, 5, root_line("-1.073709E+09 "), 15}}},
      {"-2000000000: the same for a negative number",
       -2000000000.0f,
       {{7, 5, root_line("-2E+09 "), 15}}},
  };
  // 32767.5 squared is 1073709056.25. The root of 1073709056 therefore rounds to 32767.5 in single
  // precision and stops the whole-root test, whichever sign the number has.
  for (const auto& test_case : overflow_cases) {
    testing::ToolOnMemoryConsole setup;
    testing::prepare_result_screen(setup.tool, test_case.x);
    testing::expect_run_time_error([&] { show_roots_screen(setup.tool); }, 6, test_case.name);
    testing::expect_work_area(setup.tool.screen, test_case.drawn, test_case.name);
  }
}

TEST(RootsScreen, TheSingleBelowTheOverflowBoundStillShowsItsDecimalRoot) {
  // 1073708992 is the next single below 1073709056; its root stays below
  // 32767.5 and passes the whole-root test.
  testing::ToolOnMemoryConsole setup;
  // The root is about 32767.498, which seven digits show as 32767.5, so the text alone does not
  // reveal that it lies below the bound.
  testing::prepare_result_screen(setup.tool, 1073708992.0f);
  show_roots_screen(setup.tool);
  EXPECT_EQ(setup.tool.screen.row_text(8, 10, 74), std::string(65, ' '))
      << "above 32767: no radical";
  EXPECT_EQ(setup.tool.screen.row_text(9, 10, 26), "Exact:   32767.5 ");
}

}  // namespace
}  // namespace tally
