// libFuzzer target: parse_number on arbitrary bytes. A stop must be one of
// the two errors it may raise, a value must be finite, and the same text
// must give the same result twice.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/stop.h"
#include "numeric/number_parse.h"

namespace {

// The line editor delivers at most 255 characters.
constexpr std::size_t longest_item = 255;

struct Outcome {
  bool stopped = false;
  int error_number = 0;
  double value = 0;
};

Outcome parse(std::string_view text) {
  Outcome outcome;
  try {
    outcome.value = tally::parse_number(text);
  } catch (const tally::ProgramStop& stop) {
    outcome.stopped = true;
    outcome.error_number = stop.error_number;
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > longest_item) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Outcome first = parse(text);
  if (first.stopped && first.error_number != tally::overflow && first.error_number != tally::type_mismatch)
    std::abort();
  if (!first.stopped && !std::isfinite(first.value)) std::abort();
  const Outcome second = parse(text);
  if (second.stopped != first.stopped || second.error_number != first.error_number ||
      (!first.stopped && std::memcmp(&first.value, &second.value, sizeof first.value) != 0))
    std::abort();
  return 0;
}
