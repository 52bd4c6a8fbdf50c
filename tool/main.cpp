// tm4: the Tallymancer number tool on the terminal.
#include <new>

#include "console/terminal_device.h"
#include "numeric/stop.h"
#include "tool/tool.h"

int main() {
  tally::TerminalDevice terminal;
  tally::Console console(terminal, "TM4     ");
  tally::Tool tool(console);
  try {
    tally::run_tool(tool);
  } catch (const tally::ProgramStop& stop) {
    return tally::finish_program(console, stop);
  } catch (const std::bad_alloc&) {
    // The one failure outside the program's own errors that a build can meet.
    console.write_standard_output("\r\nOut of memory\r\n");
    console.restore_console();
    return 7;
  }
}
