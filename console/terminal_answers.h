// A terminal's answers to the queries a program sends it, taken out of the
// bytes it sends as keys: the answers are read here and never become keys,
// while the keys typed meanwhile pass through untouched. The queries are
// the caller's; reading their answers is here.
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

// What a lone ESC at the end of the bytes is: the start of an answer still
// coming (while a query waits for its answers), or the Escape key (later,
// when it is far more likely the key).
enum class LoneEscape { may_start_an_answer, is_a_key };

class AnswerFilter {
 public:
  // The bytes with every answer taken out. An answer cut off at the end is
  // kept for the next call.
  std::string take_answers(std::string_view bytes, LoneEscape lone_escape);

  const TerminalAnswers& answers() const { return answers_; }

 private:
  enum class Match { answer, not_an_answer, incomplete };
  Match match_answer(std::string_view bytes, std::size_t& length);
  void note_csi_answer(char marker, std::string_view parameters, char final_byte);

  std::string held_;
  TerminalAnswers answers_;
};

// The query exchange's second half: reads fd for the answers until the DA1
// answer (which the requests end with) has come or timeout_ms is over. Keys
// typed meanwhile are appended to keys_typed, or dropped where it is null
// (typed in a terminal that is not the keyboard, they are not ours).
void read_answers(int fd, int timeout_ms, AnswerFilter& filter, std::string* keys_typed);

}  // namespace tally
