#include "display/window_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/stop.h"
#include "console/key_decoder.h"
#include "console/terminal_input.h"
#include "console/pc_keys.h"
#include "console/sdl_quiet.h"

// Last: Xlib's names are macros (None, Status, Bool).
#include <X11/Xlib.h>

namespace tally {

namespace {

constexpr char window_title[] = "raysweep";
constexpr int largest_window_width = 1280;
constexpr int largest_window_height = 960;

// Keys of the window that are not letters or digits: a character code, or
// the PC scan code of an extended key (code 0 first).
struct WindowKey {
  SDL_Keycode key;
  int character;
  int scan_code;
};

constexpr WindowKey window_keys[] = {
    {SDLK_SPACE, ' ', 0},
    {SDLK_RETURN, code_enter, 0},
    {SDLK_KP_ENTER, code_enter, 0},
    {SDLK_ESCAPE, code_escape, 0},
    {SDLK_BACKSPACE, code_backspace, 0},
    {SDLK_TAB, code_tab, 0},
    {SDLK_UP, 0, scan_up},
    {SDLK_DOWN, 0, scan_down},
    {SDLK_LEFT, 0, scan_left},
    {SDLK_RIGHT, 0, scan_right},
    {SDLK_HOME, 0, scan_home},
    {SDLK_END, 0, scan_end},
    {SDLK_PAGEUP, 0, scan_page_up},
    {SDLK_PAGEDOWN, 0, scan_page_down},
    {SDLK_INSERT, 0, scan_insert},
    {SDLK_DELETE, 0, scan_delete},
    {SDLK_F1, 0, scan_f1},
    {SDLK_F2, 0, scan_f2},
    {SDLK_F3, 0, scan_f3},
    {SDLK_F4, 0, scan_f4},
    {SDLK_F5, 0, scan_f5},
    {SDLK_F6, 0, scan_f6},
    {SDLK_F7, 0, scan_f7},
    {SDLK_F8, 0, scan_f8},
    {SDLK_F9, 0, scan_f9},
    {SDLK_F10, 0, scan_f10},
    {SDLK_F11, 0, scan_f11},
    {SDLK_F12, 0, scan_f12},
};

// The keypad: digits with Num Lock on, the editing keys they carry with it off.
struct KeypadKey {
  SDL_Keycode key;
  char digit;
  int scan_code;
};

constexpr KeypadKey keypad_keys[] = {
    {SDLK_KP_7, '7', scan_home},
    {SDLK_KP_8, '8', scan_up},
    {SDLK_KP_9, '9', scan_page_up},
    {SDLK_KP_4, '4', scan_left},
    {SDLK_KP_5, '5', 0},
    {SDLK_KP_6, '6', scan_right},
    {SDLK_KP_1, '1', scan_end},
    {SDLK_KP_2, '2', scan_down},
    {SDLK_KP_3, '3', scan_page_down},
    {SDLK_KP_0, '0', scan_insert},
    {SDLK_KP_PERIOD, '.', scan_delete},
};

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

// The X server can go away under the window (killed, or the window killed
// with xkill). Xlib's default answer exits on the spot, past the end that
// gives the terminal back; these note it instead, and the presenter ends the
// program in order at its next look. Xlib calls them from within the SDL
// call that met the loss, on this thread.
bool display_lost = false;

int note_display_lost(Display*) {
  display_lost = true;
  return 0;
}

// Returning from here, rather than exiting, leaves the connection marked
// dead: every later Xlib call on it returns at once.
void go_on_without_display(Display*, void*) { display_lost = true; }

XIOErrorHandler sdl_io_error_handler = nullptr;

// The first pixel along a scaled axis (given as its table of sources) whose
// source is at or past the screen coordinate.
int first_showing(const std::vector<int>& sources, int coordinate) {
  return static_cast<int>(std::lower_bound(sources.begin(), sources.end(), coordinate) -
                          sources.begin());
}

// For each pixel along a window axis of the length, the screen coordinate
// under its centre.
std::vector<int> sources_along(int length, int screen_length) {
  std::vector<int> sources(static_cast<std::size_t>(std::max(length, 0)));
  for (std::size_t i = 0; i < sources.size(); ++i)
    sources[i] = source_under(static_cast<int>(i), length, screen_length);
  return sources;
}

template <typename PixelValue>
void store(std::uint8_t* at, std::uint32_t value) {
  const auto pixel = static_cast<PixelValue>(value);
  std::memcpy(at, &pixel, sizeof pixel);
}

// A pixel value as SDL_MapRGB gives it, in the machine's byte order.
void store_three_bytes(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 3); }

// The window pixels of the area, each from the screen pixel under its centre.
template <void (*Store)(std::uint8_t*, std::uint32_t), int bytes_per_pixel>
void scale_into(const GraphicsScreen& screen, const PixelArea& window_area,
                const PixelArea& picture, const std::vector<int>& column_sources,
                const std::vector<int>& row_sources,
                const std::uint32_t (&colours)[graphics_colours], SDL_Surface& surface) {
  auto* base = static_cast<std::uint8_t*>(surface.pixels);
  const GraphicsScreen::Pixels& pixels = screen.pixels();
  const std::size_t row_bytes = static_cast<std::size_t>(window_area.width) * bytes_per_pixel;
  for (int y = window_area.y; y < window_area.y + window_area.height; ++y) {
    const int source_y = row_sources[static_cast<std::size_t>(y - picture.y)];
    std::uint8_t* out = base + static_cast<std::ptrdiff_t>(y) * surface.pitch +
                        static_cast<std::ptrdiff_t>(window_area.x) * bytes_per_pixel;
    // A row from the same screen row as the one above is a copy of it.
    if (y > window_area.y && row_sources[static_cast<std::size_t>(y - 1 - picture.y)] == source_y) {
      std::memcpy(out, out - surface.pitch, row_bytes);
      continue;
    }
    const std::uint8_t* source_row = pixels.data() + static_cast<std::ptrdiff_t>(source_y) * graphics_width;
    for (int x = window_area.x; x < window_area.x + window_area.width; ++x, out += bytes_per_pixel)
      Store(out, colours[source_row[column_sources[static_cast<std::size_t>(x - picture.x)]]]);
  }
}

}  // namespace

std::optional<Text> window_key_text(std::int32_t key_code, std::uint16_t modifiers) {
  // Alt with a letter, a digit, "-" or "=": the PC's Alt code, the same one
  // the terminal's key decoder gives for the Alt form terminals send.
  if ((modifiers & KMOD_ALT) != 0 && key_code > 0 && key_code < 0x80) {
    if (const auto scan_code = alt_scan_code(static_cast<char>(key_code)))
      return extended_key(*scan_code);
  }
  if (key_code >= SDLK_a && key_code <= SDLK_z) {
    const int letter = key_code - SDLK_a;
    // Ctrl+A to Ctrl+Z are the control codes 1 to 26.
    if (modifiers & KMOD_CTRL) return char_text(letter + 1);
    const bool upper = ((modifiers & KMOD_SHIFT) != 0) != ((modifiers & KMOD_CAPS) != 0);
    return char_text((upper ? 'A' : 'a') + letter);
  }
  if (key_code >= SDLK_0 && key_code <= SDLK_9 && (modifiers & (KMOD_SHIFT | KMOD_CTRL)) == 0)
    return char_text('0' + (key_code - SDLK_0));
  for (const KeypadKey& entry : keypad_keys) {
    if (entry.key != key_code) continue;
    if (modifiers & KMOD_NUM) return char_text(entry.digit);
    if (entry.scan_code != 0) return extended_key(entry.scan_code);
    return std::nullopt;
  }
  for (const WindowKey& entry : window_keys) {
    if (entry.key != key_code) continue;
    if (entry.scan_code != 0) return extended_key(entry.scan_code);
    return char_text(entry.character);
  }
  return std::nullopt;
}

void WindowKeyReader::key_pressed(std::int32_t key_code, std::uint16_t modifiers,
                                  Console& console) {
  const auto key = window_key_text(key_code, modifiers);
  // Control codes type no text; a printable character will also come as text.
  // Alt with a key still types that key's character as text.
  text_already_taken_ =
      key && (key->size() == 1 ? static_cast<unsigned char>((*key)[0]) >= ' '
                               : (modifiers & KMOD_ALT) != 0);
  if (key) console.push_key(*key);
}

void WindowKeyReader::text_typed(std::string_view utf8, Console& console) {
  if (text_already_taken_) {
    text_already_taken_ = false;
    return;
  }
  // Typed text holds no control codes; the decoder turns its UTF-8 into
  // code-page-437 characters (dropping those the code page lacks).
  std::deque<Text> keys;
  TerminalInput decoder;
  decoder.feed(utf8, keys);
  decoder.settle(keys);
  for (Text& key : keys) console.push_key(std::move(key));
}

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

PixelArea draw_picture(const GraphicsScreen& screen, const PixelArea& screen_area,
                       SDL_Surface& window_surface) {
  const bool whole_screen = screen_area == PixelArea{0, 0, graphics_width, graphics_height};
  const std::uint32_t black = SDL_MapRGB(window_surface.format, 0, 0, 0);
  if (whole_screen) SDL_FillRect(&window_surface, nullptr, black);
  const PixelArea whole_window{0, 0, window_surface.w, window_surface.h};
  const PixelArea picture = picture_place(window_surface.w, window_surface.h);
  if (picture.empty()) return whole_screen ? whole_window : PixelArea{};

  const std::vector<int> column_sources = sources_along(picture.width, graphics_width);
  const std::vector<int> row_sources = sources_along(picture.height, graphics_height);
  const int left = std::clamp(screen_area.x, 0, graphics_width);
  const int right = std::clamp(screen_area.x + screen_area.width, left, graphics_width);
  const int top = std::clamp(screen_area.y, 0, graphics_height);
  const int bottom = std::clamp(screen_area.y + screen_area.height, top, graphics_height);
  const int window_left = picture.x + first_showing(column_sources, left);
  const int window_top = picture.y + first_showing(row_sources, top);
  const PixelArea window_area{window_left, window_top,
                              picture.x + first_showing(column_sources, right) - window_left,
                              picture.y + first_showing(row_sources, bottom) - window_top};
  if (window_area.empty()) return whole_screen ? whole_window : PixelArea{};

  std::uint32_t colours[graphics_colours];
  for (int index = 0; index < graphics_colours; ++index) {
    const Rgb& colour = graphics_palette[static_cast<std::size_t>(index)];
    colours[index] = SDL_MapRGB(window_surface.format, colour.red, colour.green, colour.blue);
  }
  const bool lock = SDL_MUSTLOCK(&window_surface);
  if (lock && SDL_LockSurface(&window_surface) != 0) return {};
  const auto scale = [&](auto scaler) {
    scaler(screen, window_area, picture, column_sources, row_sources, colours, window_surface);
  };
  switch (window_surface.format->BytesPerPixel) {
    case 4: scale(scale_into<store<std::uint32_t>, 4>); break;
    case 3: scale(scale_into<store_three_bytes, 3>); break;
    case 2: scale(scale_into<store<std::uint16_t>, 2>); break;
    default: scale(scale_into<store<std::uint8_t>, 1>); break;
  }
  if (lock) SDL_UnlockSurface(&window_surface);
  return whole_screen ? whole_window : window_area;
}

WindowPresenter::WindowPresenter(Console& console) : console_(console) {}

WindowPresenter::~WindowPresenter() { close(); }

bool WindowPresenter::open() {
  keep_sdl_quiet();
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
    // Under X11 the window's own surface goes to the screen as shared-memory
    // images of just the rectangles named, with no renderer in between (one
    // would do OpenGL on the CPU under Xvfb). Other drivers have no such
    // surface of their own and keep SDL's texture in its place.
    if (driver != nullptr && SDL_strcasecmp(driver, "x11") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    open_window();
  }
  if (whole_frames_ && window_ != nullptr) open_whole_frame_renderer();
  SDL_Surface* surface =
      window_ != nullptr && renderer_ == nullptr ? SDL_GetWindowSurface(window_) : nullptr;
  if ((surface == nullptr && texture_ == nullptr) || display_lost) {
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
  if (renderer_ != nullptr) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  } else {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
  }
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
  watch_display();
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

void WindowPresenter::watch_display() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  display_lost = false;
  sdl_io_error_handler = XSetIOErrorHandler(note_display_lost);
  XSetIOErrorExitHandler(info.info.x11.display, go_on_without_display, nullptr);
  watching_display_ = true;
}

void WindowPresenter::close() {
  if (window_ != nullptr) closed_at_ = Clock::now();
  console_.set_other_display_in_front(false);
  if (display_lost) {
    // Nothing of SDL's can be taken down through a dead connection, and
    // the program is ending: leave it all as it is.
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    video_started_ = false;
    watching_display_ = false;
    return;
  }
  if (watching_display_) XSetIOErrorHandler(sdl_io_error_handler);
  watching_display_ = false;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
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
  if (renderer_ != nullptr) {
    present_whole_frame(screen);
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (picture_stale_) {
      draw_picture(screen, {0, 0, graphics_width, graphics_height}, *surface);
      SDL_UpdateWindowSurface(window_);
    } else {
      const PixelArea shown = draw_picture(screen, drawn_, *surface);
      const SDL_Rect rectangle{shown.x, shown.y, shown.width, shown.height};
      if (!shown.empty()) SDL_UpdateWindowSurfaceRects(window_, &rectangle, 1);
    }
  }
  ++frames_presented_;
  drawn_ = {};
  picture_stale_ = false;
}

void WindowPresenter::open_whole_frame_renderer() {
  // SDL's software renderer: what the presenter came to under Xvfb, where
  // OpenGL is done on the CPU.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 graphics_width, graphics_height);
}

void WindowPresenter::present_whole_frame(const GraphicsScreen& screen) {
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &locked, &pitch) == 0) {
    for (int y = 0; y < graphics_height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch);
      for (int x = 0; x < graphics_width; ++x) {
        const Rgb& colour = graphics_palette[static_cast<std::size_t>(screen.pixel(x, y))];
        row[x] = 0xFF000000u | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 |
                 colour.blue;
      }
    }
    SDL_UnlockTexture(texture_);
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PixelArea place = picture_place(width, height);
  const SDL_Rect picture{place.x, place.y, place.width, place.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

void WindowPresenter::end_if_display_lost() {
  // As when the window is closed: the program's orderly end.
  if (display_lost) end_program();
}

}  // namespace tally
