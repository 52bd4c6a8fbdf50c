// The forms of a terminal's answers to the queries a program sends it,
// which every batch of queries ends with DA1 to close: the answers kept in
// their general forms (CSI reports, DCS and APC payloads), whose meaning
// belongs to whoever asked, a few read out by name. Parsing only; reading
// them from a terminal is the device's (terminal/query_channel.h).
#pragma once

#include <string>
#include <vector>

#include "vt/input_parser.h"

namespace tally {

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

// Whether the token has an answer's form: the strings, and the CSI reports
// no key sends (those with a private marker, and the window reports ending
// in t).
bool is_answer(const InputToken& token);

// Whether the token is an answer (is_answer), and then noted in answers.
bool take_answer(const InputToken& token, TerminalAnswers& answers);

// The DA1 answer, CSI ? attributes c, which closes every batch.
bool is_device_attributes_answer(const InputToken& token);

// The end of a DA1 answer found in the raw bytes, one at a time, with no
// parser and no memory of its own: for a way out by signal, which reads and
// drops the answers still due up to the one that closes their batch.
class DeviceAttributesEnd {
 public:
  // True when this byte ends a DA1 answer (CSI ? digits and semicolons c).
  bool take(char byte);

 private:
  enum class Seen { nothing, escape, csi, marker };
  Seen seen_ = Seen::nothing;
};

}  // namespace tally
