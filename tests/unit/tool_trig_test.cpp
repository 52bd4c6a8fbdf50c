/*
 * Draws the trig screen for chosen numbers on an in-memory console and compares the work area with
 * the expected texts. Accepted numbers come from a table that pairs each input with eight texts,
 * which the first test turns into placed lines. The second test feeds numbers past the accepted
 * range and checks both the error and what was drawn before it.
 */
#include <string>
#include <vector>

#include "tests/support/tool_screens.h"

namespace tally {
namespace {

using testing::Placed;

const char* const function_labels[4] = {
    "Sine:        Radians:  ",
    "Cosine:      Radians:  ",
    "Tangent:     Radians:  ",
    "Arctangent:  Radians:  ",
};

struct TrigCase {
  const char* name;
  float x;
  // Radians and Degrees texts of sine, cosine, tangent and arctangent.
  std::vector<std::string> values;
};

const std::vector<TrigCase> trig_cases = {
    {"zero",
     0.0f,
     {" 0 ", " 0 ", " 1 ", " 1.745329E-02 ", " 0 ", " 0 ", " 0 ", " 0 "}},
    {"one",
     1.0f,
     {" .841471 ", " 1.468644E-02 ", " .5403023 ", " 9.430056E-03 ", " 1.557408 ", " .0271819 ",
      " .7853982 ", " 1.370778E-02 "}},
    {"30 radians, not degrees",
     30.0f,
     {"-.9880316 ", "-1.724441E-02 ", " .1542515 ", " 2.692196E-03 ", "-6.405331 ", "-.1117941 ",
      " 1.537475 ", " 2.683401E-02 "}},
    {"2147483648, the largest magnitude accepted",
     2147483648.0f,
     {"-.9713102 ", "-1.695256E-02 ", " .2378162 ", " 4.150676E-03 ", "-4.08429 ",
      "-7.128431E-02 ", " 1.570796 ", " 2.741557E-02 "}},
};

TEST(TrigScreen, ShowsEachFunctionInRadiansAndItsDegreesLine) {
  for (const TrigCase& test_case : trig_cases) {
    testing::ToolOnMemoryConsole setup;
    testing::prepare_result_screen(setup.tool, test_case.x);
    show_trig_screen(setup.tool);

    std::vector<Placed> expected = {{7, 5, "Trig.", 15}};
    for (int function = 0; function < 4; ++function) {
      // Two texts per function, so function 2, the tangent, starts at index 4 and fills rows 12
      // and 13.
      const auto index = static_cast<std::size_t>(2 * function);
      expected.push_back(
          {8 + 2 * function, 10, function_labels[function] + test_case.values[index], 14});
      // The Degrees text is the function's result times pi / 180, not the function of x taken as
      // degrees: for 1 the sine .841471 becomes 1.468644E-02.
      expected.push_back({9 + 2 * function, 23, "Degrees:  " + test_case.values[index + 1], 14});
    }
    testing::expect_work_area(setup.tool.screen, expected, test_case.name);
  }
}

TEST(TrigScreen, StopsWithIllegalFunctionCallAfterTheSineLabel) {
  const struct {
    const char* name;
    float x;
  } refused[] = {
      {"2147483904, the next single above 2^31", 2147483904.0f},
      {"3E+09", 3e9f},
      {"-3E+09", -3e9f},
  };
  for (const auto& test_case : refused) {
    testing::ToolOnMemoryConsole setup;
    testing::prepare_result_screen(setup.tool, test_case.x);
    testing::expect_run_time_error([&] { show_trig_screen(setup.tool); }, 5, test_case.name);
    // The sine label stands without a value, so it has to be written before the sine is refused.
    testing::expect_work_area(setup.tool.screen,
                              {{7, 5, "Trig.", 15}, {8, 10, function_labels[0], 14}},
                              test_case.name);
  }
}

}  // namespace
}  // namespace tally
