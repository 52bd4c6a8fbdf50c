// A terminal's answers to the queries a program sends it, and the query
// exchange: the caller's requests go out, and the answers are read back
// until the DA1 answer that closes every batch. The answers are kept in
// their general forms (CSI reports, DCS and APC payloads), whose meaning
// belongs to whoever asked; a few are read out by name.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "base/text.h"
#include "vt/input_parser.h"

namespace tally {

class TerminalInput;

// A report in a control sequence: CSI marker numbers final.
struct CsiReport {
  char marker = 0;  // ? > = < or 0
  std::vector<int> numbers;
  char final_byte = 0;
  friend bool operator==(const CsiReport&, const CsiReport&) = default;
};

struct TerminalAnswers {
  // A few of each kind at most: one per query that expects one, with room
  // to spare; a terminal that sends more has them dropped.
  static constexpr std::size_t most_of_a_kind = 8;

  bool device_attributes_seen = false;  // the DA1 answer, which closes a batch
  std::vector<int> device_attributes;
  // The CSI reports other than DA1 (XTWINOPS CSI 4 ; h ; w t, XTSMGRAPHICS
  // CSI ? 2 ; 0 ; w ; h S, ...), as sent.
  std::vector<CsiReport> reports;
  // The payloads of DCS strings (between ESC P and ST), as sent.
  std::vector<std::string> device_control_strings;
  // The payloads of APC strings (between ESC _ and ST), as sent.
  std::vector<std::string> application_program_commands;
  int text_area_width = 0;              // pixels, from XTWINOPS 14 (0: unknown)
  int text_area_height = 0;
  int sixel_max_width = 0;              // from XTSMGRAPHICS (0: unknown)
  int sixel_max_height = 0;
  bool has_device_attribute(int attribute) const;
};

// Whether the token is an answer (and then noted in answers): the strings,
// and the CSI reports no key sends (those with a private marker, and the
// window reports ending in t).
bool take_answer(const InputToken& token, TerminalAnswers& answers);

// The DA1 answer, CSI ? attributes c, which closes every batch.
bool is_device_attributes_answer(const InputToken& token);

// Waits until fd has bytes to read or the deadline has passed: false once
// it has passed or the wait fails. A signal's interruption is waited past.
bool readable_before(int fd, std::chrono::steady_clock::time_point deadline);

// The query exchange's second half, after the requests went out: reads fd
// for the answers until the DA1 answer (which the requests end with) has
// come or timeout_ms is over. Keys typed meanwhile are appended to
// keys_typed, or dropped where it is null (typed in a terminal that is not
// the keyboard, they are not ours).
void read_answers(int fd, int timeout_ms, TerminalInput& input, std::deque<Text>* keys_typed);

}  // namespace tally
