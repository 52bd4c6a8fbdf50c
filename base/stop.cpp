/*
 * Turns each way of ending into a thrown ProgramStop and words the message for an error.
 * error_stop works out the address before it throws, from the call site its default argument
 * captured. A catcher then passes the number and address to error_line, and the whole stop to
 * exit_status.
 */
#include "base/stop.h"

#include <cstdint>
#include <cstdio>

namespace tally {

namespace {

struct ErrorText {
  int number;
  std::string_view message;
};

constexpr ErrorText error_texts[] = {
    {illegal_function_call, "Illegal function call"},
    {overflow, "Overflow"},
    {division_by_zero, "Division by zero"},
    {type_mismatch, "Type mismatch"},
    {input_past_end, "Input past end of file"},
};

std::string_view file_name_of(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

[[noreturn]] void end_program() { throw ProgramStop{StopKind::orderly_end, 0, {}}; }

[[noreturn]] void error_stop(int error_number, SourceLocation where) {
  throw ProgramStop{StopKind::run_time_error, error_number, failing_step_address(where)};
}

[[noreturn]] void break_stop() { throw ProgramStop{StopKind::break_key, 0, {}}; }

std::string_view error_message(int error_number) {
  for (const ErrorText& entry : error_texts)
    if (entry.number == error_number) return entry.message;
  return "Unprintable error";
}

std::string failing_step_address(const SourceLocation& where) {
  // FNV-1a of the file's own name (not its path, which differs between
  // checkouts), folded to 16 bits: the segment of the address.
  std::uint32_t hash = 2166136261u;
  for (const char character : file_name_of(where.file_name())) {
    // Where char is signed, a byte above 127 would otherwise sign-extend and flip the upper 24
    // bits of the hash too.
    hash ^= static_cast<unsigned char>(character);
    hash *= 16777619u;
  }
  const unsigned segment = (hash ^ (hash >> 16)) & 0xFFFFu;
  const unsigned offset = where.line() & 0xFFFFu;
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

std::string error_line(int error_number, std::string_view module_name, std::string_view address) {
  // The name always fills eight columns: TM4 gains five spaces, a longer name is cut.
  std::string field(module_name.substr(0, 8));
  field.resize(8, ' ');
  std::string line(error_message(error_number));
  line += " in ";
  line += "module ";
  line += field;
  line += " at address ";
  line += address;
  return line;
}

int exit_status(const ProgramStop& stop) {
  switch (stop.kind) {
    case StopKind::orderly_end: return 0;
    case StopKind::run_time_error: return stop.error_number;
    case StopKind::break_key: return 130;
  }
  return 0;
}

}  // namespace tally
