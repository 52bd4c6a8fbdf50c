// SourceLocation: the place in the source that called a function, taken as
// a default argument (`SourceLocation where = SourceLocation::current()`).
// It is std::source_location wherever the standard library has one, and the
// same four facts from the compiler's builtins where it has not (the
// WebAssembly toolchain's library), so that error addresses are the same.
#pragma once

#include <cstdint>

#if __has_include(<source_location>)
#include <source_location>
#endif

namespace tally {

// GCC has no column builtin; the column is 0 there.
#if defined(__has_builtin) && __has_builtin(__builtin_COLUMN)
#define TALLY_BUILTIN_COLUMN __builtin_COLUMN()
#else
#define TALLY_BUILTIN_COLUMN 0
#endif

class BuiltinSourceLocation {
 public:
  // The builtins in default arguments are evaluated where current() itself
  // is called, and, when that call is a default argument in turn, where the
  // function that has it is called.
  static constexpr BuiltinSourceLocation current(const char* file = __builtin_FILE(),
                                                 const char* function = __builtin_FUNCTION(),
                                                 std::uint_least32_t line = __builtin_LINE(),
                                                 std::uint_least32_t column = TALLY_BUILTIN_COLUMN) noexcept {
    BuiltinSourceLocation where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    where.column_ = column;
    return where;
  }
  constexpr BuiltinSourceLocation() noexcept = default;
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
using SourceLocation = BuiltinSourceLocation;
#endif

}  // namespace tally
