// tm4: the Tallymancer number tool on the terminal.
#include "console/program_end.h"
#include "console/terminal_device.h"
#include "tool/tool.h"

int main() {
  tally::TerminalDevice terminal;
  tally::Console console(terminal, "TM4     ");
  tally::Tool tool(console);
  return tally::run_program(console, [&] { tally::run_tool(tool); });
}
