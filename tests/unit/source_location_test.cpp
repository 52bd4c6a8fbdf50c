// The builtin stand-in for std::source_location names the same place as the
// standard one: the call of the function that takes it as a default. The
// error addresses derive from that file name and line alone.
#include "base/source_location.h"

#include <gtest/gtest.h>

#include <source_location>
#include <string_view>

namespace tally {
namespace {

BuiltinSourceLocation builtin_place(BuiltinSourceLocation where = BuiltinSourceLocation::current()) {
  return where;
}
std::source_location standard_place(std::source_location where = std::source_location::current()) {
  return where;
}

struct Places {
  BuiltinSourceLocation builtin;
  std::source_location standard;
};

// Both taken on the same line, a line away from the functions above.
Places both_here() { return {builtin_place(), standard_place()}; }

TEST(SourceLocation, BuiltinNamesTheCallersFileAndLine) {
  const Places places = both_here();
  EXPECT_EQ(places.builtin.line(), places.standard.line());
  EXPECT_EQ(std::string_view(places.builtin.file_name()), std::string_view(places.standard.file_name()));
  EXPECT_EQ(std::string_view(places.builtin.function_name()).find("both_here") != std::string_view::npos,
            true)
      << places.builtin.function_name();
  const BuiltinSourceLocation here = builtin_place();
  EXPECT_EQ(here.line(), static_cast<unsigned>(__LINE__ - 1));
}

}  // namespace
}  // namespace tally
