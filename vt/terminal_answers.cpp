#include "vt/terminal_answers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

#include "vt/terminal_input.h"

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

bool take_answer(const InputToken& token, TerminalAnswers& answers) {
  if (token.kind == TokenKind::string) {
    if (token.code == 'P') keep_a_few(answers.device_control_strings, token.payload);
    if (token.code == '_') keep_a_few(answers.application_program_commands, token.payload);
    return true;
  }
  if (token.kind != TokenKind::csi || !token.intermediates.empty()) return false;
  const bool report = token.marker != 0 || (token.code == 't' && !token.parameters.numbers.empty());
  if (!report) return false;
  note_report(token, answers);
  return true;
}

bool readable_before(int fd, std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

void read_answers(int fd, int timeout_ms, TerminalInput& input, std::deque<Text>* keys_typed) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::deque<Text> keys;
  while (input.answers_expected() && readable_before(fd, deadline)) {
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    input.feed(std::string_view(buffer, static_cast<std::size_t>(count)), keys);
    if (keys_typed != nullptr) keys_typed->insert(keys_typed->end(), keys.begin(), keys.end());
    keys.clear();
  }
}

}  // namespace tally
