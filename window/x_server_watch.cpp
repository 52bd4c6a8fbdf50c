#include "window/x_server_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Last: Xlib's names are macros (None, Status, Bool).
#include <X11/Xlib.h>

namespace tally {

namespace {

// Xlib calls the handlers from within the SDL call that met the loss, on
// this thread; a C handler has nowhere else to note it.
bool display_lost = false;

int note_display_lost(Display*) {
  display_lost = true;
  return 0;
}

// Returning from here, rather than exiting, leaves the connection marked
// dead: every later Xlib call on it returns at once.
void go_on_without_display(Display*, void*) { display_lost = true; }

XIOErrorHandler sdl_io_error_handler = nullptr;

}  // namespace

void XServerWatch::start(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  display_lost = false;
  sdl_io_error_handler = XSetIOErrorHandler(note_display_lost);
  XSetIOErrorExitHandler(info.info.x11.display, go_on_without_display, nullptr);
  watching_ = true;
}

void XServerWatch::stop() {
  if (watching_ && !display_lost) XSetIOErrorHandler(sdl_io_error_handler);
  watching_ = false;
}

bool XServerWatch::server_lost() { return display_lost; }

}  // namespace tally
