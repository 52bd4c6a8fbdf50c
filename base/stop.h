// The three ways a program ends: in order (end_program), on a run-time error
// (error_stop) and on the break key during number entry (break_stop).
//
// None of them returns. Each throws a ProgramStop that the program's main
// catches once (see console/program_end.h), which writes the stop lines,
// waits for a key where a person is watching, gives the terminal back and
// yields the exit status. Throwing keeps every layer testable: a test catches
// the stop and looks at what it carries. This is the bottom layer's
// vocabulary; it knows nothing of screens or terminals.
#pragma once

#include <string>
#include <string_view>

#include "base/source_location.h"

namespace tally {

// Run-time error numbers and the messages shown for them.
enum ErrorNumber : int {
  illegal_function_call = 5,
  overflow = 6,
  division_by_zero = 11,
  type_mismatch = 13,
  input_past_end = 62,
};

enum class StopKind { orderly_end, run_time_error, break_key };

struct ProgramStop {
  StopKind kind = StopKind::orderly_end;
  int error_number = 0;   // for run_time_error
  std::string address;    // "SSSS:OOOO", for run_time_error
};

[[noreturn]] void end_program();
[[noreturn]] void error_stop(int error_number,
                             SourceLocation where = SourceLocation::current());
[[noreturn]] void break_stop();

// The message of an error number ("Overflow", ...); an unknown number gets
// "Unprintable error".
std::string_view error_message(int error_number);

// Nine characters "SSSS:OOOO" naming the raising site: a number derived from
// the source file's name, then the line. Stable from build to build.
std::string failing_step_address(const SourceLocation& where);

// The error line without its line ends, for example
// "Overflow in module TM4      at address 1A2B:0042".
std::string error_line(int error_number, std::string_view module_name, std::string_view address);

// Exit status of a stop: 0 for an orderly end, the error number for a
// run-time error, 130 for a break (the shell's convention for an interrupt).
int exit_status(const ProgramStop& stop);

}  // namespace tally
