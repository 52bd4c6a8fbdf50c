/*
 * Separates a terminal's query answers from the keys typed around them. read_answers polls a
 * descriptor until the DA1 answer or the deadline and hands each chunk to take_answers, which goes
 * from one ESC to the next and lets match_answer judge what starts there. Complete answers are
 * recorded in answers_ and cut out, other bytes are returned as keys, and an unfinished sequence
 * waits in held_ for the next call. One filter must therefore see a stream's chunks in order.
 */
#include "console/terminal_answers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

#include "console/escape_sequences.h"

namespace tally {

namespace {

constexpr char escape = esc::CSI[0];
constexpr std::size_t longest_answer = 4096;
// APC payloads kept: one per query that expects one, with room to spare;
// a terminal that sends more has them dropped.
constexpr std::size_t most_application_program_commands = 8;

// An empty field counts as 0, so "4;;80" gives {4, 0, 80} and an empty string gives {0}.
std::vector<int> numbers_of(std::string_view parameters) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      // The cap is applied at each digit, so value * 10 + 9 stays within int however many digits
      // arrive.
      value = std::min(value * 10 + (c - '0'), 1'000'000);
      any = true;
    } else if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

}  // namespace

bool TerminalAnswers::has_device_attribute(int attribute) const {
  return std::find(device_attributes.begin(), device_attributes.end(), attribute) !=
         device_attributes.end();
}

void AnswerFilter::note_csi_answer(char marker, std::string_view parameters, char final_byte) {
  const std::vector<int> numbers = numbers_of(parameters);
  if (marker == '?' && final_byte == 'c') {
    answers_.device_attributes_seen = true;
    answers_.device_attributes = numbers;
  } else if (marker == 0 && final_byte == 't' && numbers.size() == 3 && numbers[0] == 4) {
    // Height comes before width: "4;600;800" is 600 high and 800 wide.
    answers_.text_area_height = numbers[1];
    answers_.text_area_width = numbers[2];
  } else if (marker == '?' && final_byte == 'S' && numbers.size() == 4 && numbers[0] == 2 &&
             numbers[1] == 0) {
    answers_.sixel_max_width = numbers[2];
    answers_.sixel_max_height = numbers[3];
  }
}

// Answers are strings (APC, DCS: ESC _ or ESC P up to ST) and three CSI
// forms no key sends: CSI ? ... c, CSI 4 ; ... t, CSI ? ... S.
AnswerFilter::Match AnswerFilter::match_answer(std::string_view bytes, std::size_t& length) {
  // A lone ESC ends up here; take_answers then decides whether it is a key.
  if (bytes.size() < 2) return Match::incomplete;
  if (bytes.starts_with(esc::APC) || bytes.starts_with(esc::DCS)) {
    const std::size_t end = bytes.find(esc::ST, 2);
    if (end == std::string_view::npos) return Match::incomplete;
    length = end + esc::ST.size();
    std::vector<std::string>& commands = answers_.application_program_commands;
    // With the list full the payload is dropped, but the string is still cut out of the keys.
    if (bytes.starts_with(esc::APC) && commands.size() < most_application_program_commands)
      commands.emplace_back(bytes.substr(2, end - 2));
    return Match::answer;
  }
  if (!bytes.starts_with(esc::CSI)) return Match::not_an_answer;
  std::size_t at = esc::CSI.size();
  char marker = 0;
  if (at < bytes.size() && bytes[at] == '?') marker = bytes[at++];
  const std::size_t parameters_start = at;
  while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) ++at;
  if (at >= bytes.size()) return Match::incomplete;
  const char final_byte = bytes[at];
  const std::string_view parameters = bytes.substr(parameters_start, at - parameters_start);
  // An up arrow, ESC [ A, fails this test and stays a key.
  const bool answer = (marker == '?' && (final_byte == 'c' || final_byte == 'S')) ||
                      (marker == 0 && final_byte == 't' && parameters.rfind("4;", 0) == 0);
  if (!answer) return Match::not_an_answer;
  note_csi_answer(marker, parameters, final_byte);
  length = at + 1;
  return Match::answer;
}

std::string AnswerFilter::take_answers(std::string_view bytes, LoneEscape lone_escape) {
  // Held bytes go in front, so an answer split over two reads, ESC [ ? 6 and then 2 c, is matched
  // whole.
  std::string input = std::move(held_);
  held_.clear();
  input.append(bytes);
  std::string keys;
  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t next = input.find(escape, at);
    if (next == std::string::npos) {
      keys.append(input, at, std::string::npos);
      break;
    }
    keys.append(input, at, next - at);
    std::size_t length = 0;
    const std::string_view rest = std::string_view(input).substr(next);
    switch (match_answer(rest, length)) {
      case Match::answer: at = next + length; break;
      case Match::not_an_answer:
        // Only the ESC is passed on here; the rest of the sequence is copied on the next turn, up
        // to the following ESC.
        keys += escape;
        at = next + 1;
        break;
      case Match::incomplete:
        if (rest.size() == 1 && lone_escape == LoneEscape::is_a_key) {
          keys += escape;
        } else if (rest.size() <= longest_answer) {
          // Two or more unfinished bytes are held whatever lone_escape says.
          held_.assign(rest);
        }
        // Longer than any answer: a string that never ends, dropped.
        at = input.size();
        break;
    }
  }
  return keys;
}

void read_answers(int fd, int timeout_ms, AnswerFilter& filter, std::string* keys_typed) {
  using Clock = std::chrono::steady_clock;
  // Fixed once, so that interrupted polls and typed keys do not lengthen the wait.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!filter.answers().device_attributes_seen) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    const std::string keys = filter.take_answers(
        std::string_view(buffer, static_cast<std::size_t>(count)), LoneEscape::may_start_an_answer);
    if (keys_typed != nullptr) *keys_typed += keys;
  }
}

}  // namespace tally
