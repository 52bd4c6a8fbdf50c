/*
 * Looks through the collected application program commands for a graphics reply whose message is
 * exactly OK and whose comma-separated keys include the query's id.
 */
#include "display/kitty_encoder.h"

#include <algorithm>
#include <string>

namespace tally::kitty {

bool query_answered(const TerminalAnswers& answers) {
  for (const std::string& command : answers.application_program_commands) {
    // G keys ; message: ours has i=31 among its keys and the message OK.
    if (!command.starts_with('G')) continue;
    const std::string_view body = std::string_view(command).substr(1);
    const std::size_t semicolon = body.find(';');
    if (semicolon == std::string_view::npos || body.substr(semicolon + 1) != "OK") continue;
    const std::string_view keys = body.substr(0, semicolon);
    for (std::size_t at = 0; at <= keys.size();) {
      // The last key has no comma after it: it ends at keys.size(), and the step past that ends
      // the loop.
      const std::size_t comma = std::min(keys.find(',', at), keys.size());
      // Whole keys are compared, so i=310 does not match.
      if (keys.substr(at, comma - at) == std::string("i=") + std::string(query_id)) return true;
      at = comma + 1;
    }
  }
  return false;
}

}  // namespace tally::kitty
