// The user's cursor shape asked of the terminal when the program starts and
// given back at the end, by the program's own end and by a signal alike.
// The question goes out without a wait (the program draws meanwhile); the
// answer is taken from among the keys in the query's window, however slow
// the link, and until it comes the terminal's default shape stands in.
#pragma once

#include <string>

#include "vt/terminal_answers.h"
#include "vt/terminal_presenter.h"

namespace tally {

class QueryChannel;

class CursorShapeExchange {
 public:
  // The shape request and DA1 sent on the key terminal; false where keys do
  // not come from it (then the default stands).
  bool ask(QueryChannel& channel);
  // The one check, after every frame and at the end: the user's shape handed
  // to the presenter once the answer is in, and the shape a way out by
  // signal gives back kept as the presenter's (once the program has
  // changed the shape at all).
  void follow(const TerminalAnswers& answers, TerminalPresenter& presenter);

 private:
  bool asked_ = false;
  bool told_ = false;
  std::string for_signals_;
};

}  // namespace tally
