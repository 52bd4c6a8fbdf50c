/*
 * Builds texts within max_text_length. Each function checks its arguments before it allocates, and
 * stops rather than return a shortened text.
 */
#include "base/text.h"

#include "base/stop.h"

namespace tally {

Text spaces(int n) {
  if (n < 0 || static_cast<std::size_t>(n) > max_text_length) error_stop(illegal_function_call);
  return Text(static_cast<std::size_t>(n), ' ');
}

Text repeat_char(int n, int code) {
  // Without the range check, code 256 would narrow to byte 0 and go unnoticed.
  if (n < 0 || static_cast<std::size_t>(n) > max_text_length || code < 0 || code > 255)
    error_stop(illegal_function_call);
  return Text(static_cast<std::size_t>(n), static_cast<char>(static_cast<unsigned char>(code)));
}

Text join(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > max_text_length) error_stop(illegal_function_call);
  Text joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

}  // namespace tally
