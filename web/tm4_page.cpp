// tm4 on the web page: the tool on the browser's console device.
#include "web/browser_device.h"
#include "tool/tool.h"
#include "web/page_program.h"

int main() {
  tally::BrowserDevice device;
  tally::Console console(device, "TM4     ");
  tally::Tool tool(console);
  return tally::run_on_page(console, [&] { tally::run_tool(tool); });
}
