/*
 * Runs the stages in their required order, ending in the menu loop, which never returns.
 */
#include "tool/tool.h"

namespace tally {

void run_tool(Tool& tool) {
  start_tool(tool);
  show_title_screen(tool);
  draw_work_area_layout(tool);
  run_menu_loop(tool);
}

}  // namespace tally
