#include "display/window_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

#include "base/stop.h"
#include "console/key_decoder.h"
#include "console/pc_keys.h"
#include "console/sdl_quiet.h"

namespace tally {

namespace {

constexpr char window_title[] = "raysweep";
constexpr int default_window_width = 1280;
constexpr int default_window_height = 960;
// The picture keeps the 4:3 shape of the monitor the screen was made for.
constexpr int picture_aspect_width = 4;
constexpr int picture_aspect_height = 3;
constexpr int fallback_refresh_hz = 60;

// A sweep crosses the screen in about a second, whichever way it goes: a
// row takes 1/200 s, a column 1/640 s.
constexpr std::chrono::nanoseconds sweep_time = std::chrono::seconds(1);
constexpr std::chrono::nanoseconds row_time = sweep_time / graphics_height;
constexpr std::chrono::nanoseconds column_time = sweep_time / graphics_width;
// Behind the pace by more than this (the machine was busy, the window was
// being dragged): go on from here rather than racing to catch up.
constexpr std::chrono::milliseconds largest_lag(100);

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

// OpenGL done on the CPU (Mesa's software rasterisers, as under Xvfb or on a
// machine without a graphics driver) scales the picture at several times the
// cost of SDL's own software renderer.
bool renders_on_the_cpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  if (SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  constexpr unsigned int gl_renderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get_string(gl_renderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (SDL_strstr(name, software) != nullptr) return true;
  return false;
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
  KeyDecoder decoder;
  decoder.feed(utf8, keys);
  decoder.flush(keys);
  for (Text& key : keys) console.push_key(std::move(key));
}

WindowPresenter::WindowPresenter(Console& console) : console_(console) {}

WindowPresenter::~WindowPresenter() { close(); }

bool WindowPresenter::open() {
  keep_sdl_quiet();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The software renderer draws straight into the window's X image, not
  // through an OpenGL texture of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  video_started_ = true;
  if (!chosen_by_name("SDL_VIDEODRIVER") && shows_nothing(SDL_GetCurrentVideoDriver())) {
    close();
    return false;
  }
  window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             default_window_width, default_window_height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && !chosen_by_name(SDL_HINT_RENDER_DRIVER) &&
      renders_on_the_cpu(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (renderer_ != nullptr)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 graphics_width, graphics_height);
  if (texture_ == nullptr) {
    close();
    return false;
  }

  colour_of_index_.clear();
  for (const Rgb& colour : graphics_palette)
    colour_of_index_.push_back(0xFF000000u | std::uint32_t{colour.red} << 16 |
                               std::uint32_t{colour.green} << 8 | colour.blue);

  int refresh_hz = fallback_refresh_hz;
  SDL_DisplayMode mode{};
  const int display_index = SDL_GetWindowDisplayIndex(window_);
  if (display_index >= 0 && SDL_GetCurrentDisplayMode(display_index, &mode) == 0 &&
      mode.refresh_rate > 0)
    refresh_hz = mode.refresh_rate;
  frame_interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / refresh_hz;

  // The all-black screen is up before the first line.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  opened_at_ = Clock::now();
  next_frame_ = opened_at_;
  console_.set_other_display_in_front(true);
  pace_started_ = false;
  picture_stale_ = true;
  return true;
}

void WindowPresenter::close() {
  if (window_ != nullptr) closed_at_ = Clock::now();
  console_.set_other_display_in_front(false);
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
  if (texture_ == nullptr) return;
  ++lines_shown_;
  take_events();

  Clock::time_point now = Clock::now();
  if (!pace_started_) {
    line_due_ = now;
    pace_started_ = true;
  }
  line_due_ += line.direction == LineDirection::horizontal ? row_time : column_time;
  if (line_due_ + largest_lag < now) line_due_ = now - largest_lag;

  if (now >= next_frame_ && (picture_stale_ || screen.revision() != presented_revision_)) {
    present(screen);
    next_frame_ = now + frame_interval_;
  }
  if (line_due_ > now) std::this_thread::sleep_until(line_due_);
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
}

void WindowPresenter::present(const GraphicsScreen& screen) {
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &locked, &pitch) == 0) {
    const GraphicsScreen::Pixels& pixels = screen.pixels();
    for (int y = 0; y < graphics_height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch);
      const std::uint8_t* source = pixels.data() + static_cast<std::ptrdiff_t>(y) * graphics_width;
      for (int x = 0; x < graphics_width; ++x) row[x] = colour_of_index_[source[x]];
    }
    SDL_UnlockTexture(texture_);
  }

  // The largest 4:3 picture that fits, centred; the rest of the window black.
  int output_width = 0;
  int output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  SDL_Rect picture{0, 0, output_width, output_height};
  if (output_width * picture_aspect_height > output_height * picture_aspect_width)
    picture.w = output_height * picture_aspect_width / picture_aspect_height;
  else
    picture.h = output_width * picture_aspect_height / picture_aspect_width;
  picture.x = (output_width - picture.w) / 2;
  picture.y = (output_height - picture.h) / 2;

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
  ++frames_presented_;
  presented_revision_ = screen.revision();
  picture_stale_ = false;
}

}  // namespace tally
