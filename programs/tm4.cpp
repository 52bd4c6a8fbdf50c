// tm4: the Tallymancer number tool on the terminal.
#include "base/command_line.h"
#include "console/program_end.h"
#include "terminal/terminal_device.h"
#include "terminal/terminal_fitness.h"
#include "terminal/unreadable_input.h"
#include "programs/tm4_options.h"
#include "tool/tool.h"

// Settles everything that can refuse a start before touching the screen: the command line, then
// the terminal's abilities, then the input. Each refusal returns its own exit status, and only
// after the last check is the terminal taken.
int main(int argc, char* argv[]) {
  const tally::CommandLine command =
      tally::parse_command_line(tally::tm4_options, argc, argv);
  if (!command.start) return tally::answer_command_line(command);
  tally::hint_when_no_terminal(tally::tm4_options.name);
  const tally::TerminalProfile profile = tally::read_terminal_profile();
  if (tally::refuse_terminal_without_cursor_addressing(tally::tm4_options.name, profile))
    return tally::unfit_terminal_status;
  if (tally::refuse_unreadable_input(tally::tm4_options.name)) return tally::unreadable_input_status;
  // Each is built on the one before, and destruction runs backwards, so the device outlives the
  // console and the tool.
  tally::TerminalDevice terminal(tally::TerminalStart::take_now, profile);
  tally::Console console(terminal, "TM4     ");
  tally::Tool tool(console);
  return tally::run_program(console, [&] { tally::run_tool(tool); });
}
