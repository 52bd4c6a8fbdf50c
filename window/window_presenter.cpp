#include "window/window_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/stop.h"
#include "sdl/sdl_quiet.h"
#include "graphics/raysweep_icon.h"

namespace tally {

namespace {

constexpr char window_title[] = "raysweep";
constexpr int largest_window_width = 1280;
constexpr int largest_window_height = 960;

// SDL falls back on these when no real display answers; they show nothing
// to anyone, so unless asked for by name they count as no display.
constexpr const char* invisible_video_drivers[] = {"offscreen", "dummy", "evdev"};

bool shows_nothing(const char* driver) {
  if (driver == nullptr) return true;
  for (const char* invisible : invisible_video_drivers)
    if (SDL_strcasecmp(driver, invisible) == 0) return true;
  return false;
}

bool chosen_by_name(const char* variable) {
  const char* requested = SDL_getenv(variable);
  return requested != nullptr && *requested != '\0';
}

// The window's own icon, for task bars and window switchers: the picture of
// the desktop's icon files, at the size window managers ask for most.
void show_icon(SDL_Window* window) {
  constexpr int icon_size = 64;
  std::vector<std::uint8_t> pixels = raysweep_icon_rgba(icon_size);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon_size, icon_size, 32,
                                                         icon_size * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);  // SDL keeps a copy
  SDL_FreeSurface(icon);
}

}  // namespace

PixelArea area_of_line(const LineDrawn& line) {
  const bool across = line.direction == LineDirection::horizontal;
  const int lines_on_screen = across ? graphics_height : graphics_width;
  const float position = line.sweep_position;
  // Also false for a position that is not a number: such a line draws nothing.
  if (!(position > -1.0f && position < static_cast<float>(lines_on_screen) + 1.0f)) return {};
  const int first = std::max(0, static_cast<int>(std::floor(position)));
  const int last = std::min(lines_on_screen - 1, static_cast<int>(std::ceil(position)));
  if (first > last) return {};
  if (across) return {0, first, graphics_width, last - first + 1};
  return {first, 0, last - first + 1, graphics_height};
}

WindowSize window_size_for(int room_width, int room_height) {
  // Whole 4 x 3 steps keep the size exactly 4:3.
  const int steps = std::max(1, std::min({largest_window_width / picture_aspect_width,
                                          room_width / picture_aspect_width,
                                          room_height / picture_aspect_height}));
  return {steps * picture_aspect_width, steps * picture_aspect_height};
}

WindowPresenter::WindowPresenter(Console& console, std::unique_ptr<WindowPainter> painter)
    : console_(console), painter_(std::move(painter)) {}

WindowPresenter::~WindowPresenter() { close(); }

bool WindowPresenter::open() {
  keep_sdl_quiet(SDL_LogSetOutputFunction, SDL_SetHintWithPriority);
  {
    // The video drivers that SDL tries report their failures on standard
    // error themselves, past SDL's log (libwayland about XDG_RUNTIME_DIR).
    const StandardErrorSilenced quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    video_started_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!chosen_by_name("SDL_VIDEODRIVER") && shows_nothing(driver)) {
      close();
      return false;
    }
    // Under X11 a window's own surface goes to the screen as shared-memory
    // images of just the rectangles named, with no renderer in between (one
    // would do OpenGL on the CPU under Xvfb). Other drivers have no such
    // surface of their own and keep SDL's texture in its place.
    if (driver != nullptr && SDL_strcasecmp(driver, "x11") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    open_window();
  }
  if (window_ == nullptr || !painter_->open(window_) || XServerWatch::server_lost()) {
    close();
    return false;
  }

  // One frame per refresh of the window's display, when it tells its rate.
  Clock::duration frame_interval = SweepPace::usual_frame_interval;
  SDL_DisplayMode mode{};
  const int display_index = SDL_GetWindowDisplayIndex(window_);
  if (display_index >= 0 && SDL_GetCurrentDisplayMode(display_index, &mode) == 0 &&
      mode.refresh_rate > 0)
    frame_interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / mode.refresh_rate;
  pace_ = SweepPace(frame_interval);

  // The all-black screen is up before the first line.
  painter_->show_black();
  opened_at_ = Clock::now();
  console_.set_other_display_in_front(true);
  picture_stale_ = true;
  drawn_ = {};
  return true;
}

void WindowPresenter::open_window() {
  SDL_Rect room{};
  const bool room_known = SDL_GetDisplayUsableBounds(0, &room) == 0 && room.w > 0 && room.h > 0;
  const WindowSize size = room_known ? window_size_for(room.w, room.h)
                                     : WindowSize{largest_window_width, largest_window_height};
  window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             size.width, size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return;
  show_icon(window_);
  x_server_.start(window_);
  if (room_known) fit_window_to_room(room);
}

void WindowPresenter::fit_window_to_room(const SDL_Rect& room) {
  // The window manager's frame is known only once the window is up, if at
  // all: it comes as a property of the window among the events of its
  // mapping.
  SDL_PumpEvents();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
  if (top + left + bottom + right <= 0) return;
  const WindowSize inside = window_size_for(room.w - left - right, room.h - top - bottom);
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (inside.width < width) SDL_SetWindowSize(window_, inside.width, inside.height);
}

void WindowPresenter::close() {
  if (window_ != nullptr) closed_at_ = Clock::now();
  console_.set_other_display_in_front(false);
  x_server_.stop();
  if (XServerWatch::server_lost()) {
    // Nothing of SDL's can be taken down through a dead connection, and
    // the program is ending: leave it all as it is.
    painter_->abandon();
    window_ = nullptr;
    video_started_ = false;
    return;
  }
  painter_->close();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (video_started_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    video_started_ = false;
  }
}

void WindowPresenter::line_drawn(const GraphicsScreen& screen, const LineDrawn& line) {
  if (window_ == nullptr) return;
  ++lines_shown_;
  drawn_ = joined(drawn_, area_of_line(line));

  const std::optional<Clock::time_point> show_at = pace_.line_drawn(line);
  if (!show_at) return;
  SweepPace::wait_until(*show_at);
  take_events();
  present(screen);
  end_if_display_lost();
  pace_.frame_shown();
}

void WindowPresenter::take_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT: end_program();
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) end_program();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          picture_stale_ = true;
        break;
      case SDL_KEYDOWN:
        keys_.key_pressed(event.key.keysym.sym, event.key.keysym.mod, console_);
        break;
      case SDL_TEXTINPUT: keys_.text_typed(event.text.text, console_); break;
      default: break;
    }
  }
  end_if_display_lost();
}

void WindowPresenter::present(const GraphicsScreen& screen) {
  if (!picture_stale_ && drawn_.empty()) return;
  if (!painter_->present(screen, picture_stale_, drawn_)) return;
  ++frames_presented_;
  drawn_ = {};
  picture_stale_ = false;
}

void WindowPresenter::end_if_display_lost() {
  // As when the window is closed: the program's orderly end.
  if (XServerWatch::server_lost()) end_program();
}

}  // namespace tally
