// A terminal's answers to the queries a program sends it, taken out of the
// bytes it sends as keys: the answers are read here and never become keys,
// while the keys typed meanwhile pass through untouched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tally {

struct TerminalAnswers {
  bool device_attributes_seen = false;  // the DA1 answer, which closes a batch
  std::vector<int> device_attributes;
  // The payloads of APC strings (between ESC _ and ST), as sent, for the
  // protocol that asked to read; a few at most.
  std::vector<std::string> application_program_commands;
  int text_area_width = 0;              // pixels, from XTWINOPS 14 (0: unknown)
  int text_area_height = 0;
  int sixel_max_width = 0;              // from XTSMGRAPHICS (0: unknown)
  int sixel_max_height = 0;
  bool has_device_attribute(int attribute) const;
};

class AnswerFilter {
 public:
  // The bytes with every answer taken out. An answer cut off at the end is
  // kept for the next call; with more_expected false a lone ESC at the end
  // goes out as a key at once (it is far more likely the Escape key).
  std::string take_answers(std::string_view bytes, bool more_expected);

  // Whatever is still held, as keys (the answer never finished).
  std::string release();

  const TerminalAnswers& answers() const { return answers_; }

 private:
  enum class Match { answer, not_an_answer, incomplete };
  Match match_answer(std::string_view bytes, std::size_t& length);
  void note_csi_answer(char marker, std::string_view parameters, char final_byte);

  std::string held_;
  TerminalAnswers answers_;
};

}  // namespace tally
