// Texts as the programs see them: sequences of code-page-437 bytes, at most
// 32767 characters, compared by exact code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tally {

using Text = std::string;

inline constexpr std::size_t max_text_length = 32767;

// n spaces; a negative n stops with "Illegal function call".
Text spaces(int n);

// n copies of one character code (0 to 255); bad arguments stop with
// "Illegal function call".
Text repeat_char(int n, int code);

// a followed by b; a result longer than 32767 characters stops with
// "Illegal function call".
Text join(std::string_view a, std::string_view b);

// The one-character text of a code 0 to 255.
inline Text char_text(int code) { return Text(1, static_cast<char>(static_cast<unsigned char>(code))); }

}  // namespace tally
