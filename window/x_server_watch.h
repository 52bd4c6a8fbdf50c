// The X server can go away under the window (killed, or the window killed
// with xkill). Xlib's default answer exits on the spot, past the end that
// gives the terminal back; while watched, the loss is noted instead, and
// the window presenter ends the program in order at its next look. The only
// part of the programs that knows Xlib.
#pragma once

struct SDL_Window;

namespace tally {

class XServerWatch {
 public:
  // Watches the X connection the window is on (nothing for a window of
  // another video driver); a loss noted before is forgotten.
  void start(SDL_Window* window);
  // Gives Xlib its handler back. After a loss the connection is dead and
  // nothing may be called on it: the watch just ends.
  void stop();
  // Whether the X server has gone away while watched.
  static bool server_lost();

 private:
  bool watching_ = false;
};

}  // namespace tally
