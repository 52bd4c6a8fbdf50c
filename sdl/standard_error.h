// Standard error kept off the terminal: libraries (the audio stack, SDL and
// the drivers it tries) write their reports there themselves, and on the
// terminal they would land in the middle of the screen.
#pragma once

namespace tally {

// Standard error on /dev/null for as long as it lives, then back as it was.
class StandardErrorSilenced {
 public:
  StandardErrorSilenced();
  ~StandardErrorSilenced();
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace tally
