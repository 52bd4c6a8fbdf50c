/*
 * Carries the user's cursor shape from the terminal's answers to the presenter, and the
 * presenter's restoring sequence on to the signal exit.
 */
#include "terminal/cursor_shape_exchange.h"

#include <string_view>

#include "terminal/cursor_shape.h"
#include "terminal/query_channel.h"
#include "terminal/terminal_settings.h"
#include "vt/escape_sequences.h"

namespace tally {

bool CursorShapeExchange::ask(QueryChannel& channel) {
  // DA1 goes last because terminals commonly answer it even when they ignore the shape request,
  // which marks the end of the answers.
  asked_ = channel.ask_without_waiting(
      esc::Joined<cursor_shape_request, esc::DA1_request>::text);
  return asked_;
}

void CursorShapeExchange::follow(const TerminalAnswers& answers, TerminalPresenter& presenter) {
  // Until a usable shape is found told_ stays false, so a later call looks again.
  if (asked_ && !told_) {
    for (const std::string& payload : answers.device_control_strings) {
      std::string shape = cursor_shape_from_answer(payload);
      if (shape.empty()) continue;
      presenter.set_cursor_shape_at_start(std::move(shape));
      told_ = true;
    }
  }
  // Once the program has changed the cursor's shape, a way out by signal
  // gives it back too.
  if (!presenter.cursor_shape_changed()) return;
  std::string restore = presenter.cursor_shape_restore();
  // Only a sequence that differs from the last is handed on.
  if (restore == for_signals_) return;
  terminal_settings::give_cursor_shape_back(restore);
  for_signals_ = std::move(restore);
}

}  // namespace tally
