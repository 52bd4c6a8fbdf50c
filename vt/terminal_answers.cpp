/*
 * Sorts parser tokens into terminal answers and everything else, and records the answers in a
 * TerminalAnswers. take_answer tests a token's form with is_answer, then stores a string's payload
 * or passes a CSI report to note_report. DeviceAttributesEnd works apart from these, on raw bytes,
 * with one state as its memory.
 */
#include "vt/terminal_answers.h"

#include <algorithm>

namespace tally {

namespace {

template <typename Item>
void keep_a_few(std::vector<Item>& kept, Item item) {
  if (kept.size() < TerminalAnswers::most_of_a_kind) kept.push_back(std::move(item));
}

void note_report(const InputToken& token, TerminalAnswers& answers) {
  const std::vector<int>& numbers = token.parameters.numbers;
  const auto final_byte = static_cast<char>(token.code);
  if (is_device_attributes_answer(token)) {
    answers.device_attributes_seen = true;
    answers.device_attributes = numbers;
    return;
  }
  keep_a_few(answers.reports, CsiReport{token.marker, numbers, final_byte});
  // Height comes before width here: CSI 4;600;800 t sets height 600 and width 800, while the sixel
  // report below gives width first. Both are read out even when reports is already full.
  if (token.marker == 0 && final_byte == 't' && numbers.size() == 3 && numbers[0] == 4) {
    answers.text_area_height = numbers[1];
    answers.text_area_width = numbers[2];
  } else if (token.marker == '?' && final_byte == 'S' && numbers.size() == 4 && numbers[0] == 2 &&
             numbers[1] == 0) {
    answers.sixel_max_width = numbers[2];
    answers.sixel_max_height = numbers[3];
  }
}

}  // namespace

bool TerminalAnswers::has_device_attribute(int attribute) const {
  return std::find(device_attributes.begin(), device_attributes.end(), attribute) !=
         device_attributes.end();
}

bool is_device_attributes_answer(const InputToken& token) {
  return token.kind == TokenKind::csi && token.marker == '?' && token.code == 'c' &&
         token.intermediates.empty();
}

bool is_answer(const InputToken& token) {
  if (token.kind == TokenKind::string) return true;
  if (token.kind != TokenKind::csi || !token.intermediates.empty()) return false;
  return token.marker != 0 || (token.code == 't' && !token.parameters.numbers.empty());
}

bool take_answer(const InputToken& token, TerminalAnswers& answers) {
  if (!is_answer(token)) return false;
  if (token.kind == TokenKind::string) {
    // A string of another kind is still consumed: the result is true though nothing is stored.
    if (token.code == 'P') keep_a_few(answers.device_control_strings, token.payload);
    if (token.code == '_') keep_a_few(answers.application_program_commands, token.payload);
    return true;
  }
  note_report(token, answers);
  return true;
}

bool DeviceAttributesEnd::take(char byte) {
  constexpr char escape = '\x1b';
  const bool in_parameters = seen_ == Seen::marker;
  if (in_parameters && byte == 'c') {
    seen_ = Seen::nothing;
    return true;
  }
  // Parameter bytes leave the state as it is, so ESC [ ? 6 2 ; 4 c returns true at the c.
  if (in_parameters && ((byte >= '0' && byte <= '9') || byte == ';')) return false;
  if (seen_ == Seen::escape && byte == '[') {
    seen_ = Seen::csi;
  } else if (seen_ == Seen::csi && byte == '?') {
    seen_ = Seen::marker;
  } else {
    // A byte that doesn't fit loses the progress made, but an ESC begins a new match at once, even
    // inside a broken answer.
    seen_ = byte == escape ? Seen::escape : Seen::nothing;
  }
  return false;
}

}  // namespace tally
