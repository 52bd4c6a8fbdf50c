/*
 * Turns a terminal's reported cursor shape, or failing that its profile, into the sequence that
 * restores it.
 */
#include "terminal/cursor_shape.h"

#include "vt/escape_sequences.h"

namespace tally {

std::string cursor_shape_from_answer(std::string_view payload) {
  constexpr std::string_view valid = "1$r";
  constexpr std::string_view decscusr_final = " q";
  // The prefix and suffix cannot overlap, so passing both tests means at least five characters and
  // the subtraction below cannot wrap.
  if (!payload.starts_with(valid) || !payload.ends_with(decscusr_final)) return {};
  const std::string_view number =
      payload.substr(valid.size(), payload.size() - valid.size() - decscusr_final.size());
  // One digit (an empty number is the default, 0); DECSCUSR has 0 to 6.
  if (number.size() > 1 || (number.size() == 1 && (number[0] < '0' || number[0] > '6')))
    return {};
  // For "1$r2 q" the number is "2"; for "1$r q" it is empty and 0 is written.
  std::string sequence(esc::CSI);
  sequence += number.empty() ? "0" : number;
  sequence += decscusr_final;
  return sequence;
}

std::string cursor_shape_default(const TerminalProfile& profile) {
  if (!profile.terminfo.cursor_style_reset.empty()) return profile.terminfo.cursor_style_reset;
  if (profile.steady_block_cursor_by_default) return std::string(esc::DECSCUSR_steady_block);
  return std::string(esc::DECSCUSR_default);
}

}  // namespace tally
