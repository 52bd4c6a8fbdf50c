#include "console/program_end.h"

#include <chrono>
#include <new>
#include <string_view>

namespace tally {

namespace {

constexpr std::string_view hit_any_key = "Hit any key to return to system";
// The PC's line end, for stop lines written as plain bytes.
constexpr std::string_view crlf = "\r\n";
// Whole beforehand: memory has run out when it is written.
constexpr std::string_view out_of_memory_line = "\r\nOut of memory\r\n";

// The pause before the "Hit any key" wait, so that a key still held from
// the moment of the stop does not dismiss the message unread.
constexpr auto pause_before_wait = std::chrono::milliseconds(200);

}  // namespace

std::string stop_line(const ProgramStop& stop, std::string_view module_name) {
  switch (stop.kind) {
    case StopKind::run_time_error: return error_line(stop.error_number, module_name, stop.address);
    case StopKind::break_key: return std::string(break_text);
    case StopKind::orderly_end: break;
  }
  return {};
}

int finish_program(Console& console, const ProgramStop& stop) {
  // On the console the stop lines land at the text cursor, keeping each
  // cell's colours; otherwise they are plain bytes on standard output.
  const bool on_screen = console.output_is_console();
  TextScreen& screen = console.screen();
  auto write = [&](std::string_view text) {
    if (on_screen)
      screen.write_plain(text);
    else
      console.write_standard_output(text);
  };
  auto line_end = [&] {
    if (on_screen)
      screen.plain_line_end();
    else
      console.write_standard_output(crlf);
  };

  const std::string line = stop_line(stop, console.module_name());
  switch (stop.kind) {
    case StopKind::run_time_error:
      line_end();
      write(line);
      line_end();
      break;
    case StopKind::break_key:
      console.discard_keys();
      write(line);
      break;
    case StopKind::orderly_end: break;
  }

  if (stop.kind != StopKind::orderly_end && console.input_is_console() &&
      console.output_is_console()) {
    line_end();
    write(hit_any_key);
    console.present();
    console.device().pause(pause_before_wait);
    console.discard_keys();
    (void)console.wait_key();
    line_end();
  }

  console.present();
  console.restore_console();
  return exit_status(stop);
}

int run_program(Console& console, const std::function<void()>& body,
                const std::function<void()>& before_end) {
  try {
    body();
  } catch (const ProgramStop& stop) {
    if (before_end) before_end();
    return finish_program(console, stop);
  } catch (const std::bad_alloc&) {
    if (before_end) before_end();
    console.write_standard_output(out_of_memory_line);
    console.restore_console();
    return out_of_memory_status;
  }
  // A body that returns ends in order, as end_program would.
  return finish_program(console, ProgramStop{});
}

}  // namespace tally
