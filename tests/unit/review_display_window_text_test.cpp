#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory_device.h"
#include "display/window_presenter.h"

namespace tally {
namespace {

// One event of the window: a key press (key code and modifiers) or the
// text that a press typed.
struct WindowEvent {
  bool is_text;
  SDL_Keycode key;
  std::uint16_t modifiers;
  std::string text;
};

WindowEvent press(SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE) {
  return {false, key, modifiers, {}};
}
WindowEvent typed(std::string text) { return {true, 0, KMOD_NONE, std::move(text)}; }

// The key texts that successive polls return after the events.
std::vector<Text> keys_after(const std::vector<WindowEvent>& events) {
  MemoryDevice device(true, false);
  Console console(device, "RAYSWEEP");
  WindowKeyReader reader;
  for (const WindowEvent& event : events) {
    if (event.is_text)
      reader.text_typed(event.text, console);
    else
      reader.key_pressed(event.key, event.modifiers, console);
  }
  std::vector<Text> keys;
  for (Text key = console.poll_key(); !key.empty(); key = console.poll_key()) keys.push_back(key);
  return keys;
}

// Letters, digits and punctuation come as typed, one key per press, whether
// the window reports them as a key press, as typed text, or as both.
TEST(WindowKeyReader, EveryPressGivesOneKeyAsTyped) {
  const struct {
    const char* name;
    std::vector<WindowEvent> events;
    std::vector<Text> keys;
  } cases[] = {
      {"space, pressed and typed", {press(SDLK_SPACE), typed(" ")}, {" "}},
      {"q, pressed and typed", {press(SDLK_q), typed("q")}, {"q"}},
      {"Shift+q", {press(SDLK_LSHIFT), press(SDLK_q, KMOD_LSHIFT), typed("Q")}, {"Q"}},
      {"a comma", {press(SDLK_COMMA), typed(",")}, {","}},
      {"Shift+1 types an exclamation mark", {press(SDLK_1, KMOD_LSHIFT), typed("!")}, {"!"}},
      {"keypad plus", {press(SDLK_KP_PLUS), typed("+")}, {"+"}},
      {"keypad 6 with Num Lock", {press(SDLK_KP_6, KMOD_NUM), typed("6")}, {"6"}},
      {"a letter outside ASCII", {press(0xE9), typed("\xC3\xA9")}, {char_text(130)}},
      {"Ctrl+C types nothing", {press(SDLK_c, KMOD_LCTRL)}, {char_text(3)}},
      {"Alt+A is code 0 and 30", {press(SDLK_LALT), press(SDLK_a, KMOD_LALT), typed("a")},
       {extended_key(scan_alt_a)}},
      {"Alt+Q is code 0 and 16", {press(SDLK_q, KMOD_RALT), typed("q")}, {extended_key(scan_alt_q)}},
      {"Alt+1 is code 0 and 120", {press(SDLK_1, KMOD_LALT), typed("1")}, {extended_key(scan_alt_1)}},
      {"Enter", {press(SDLK_RETURN)}, {"\r"}},
      {"up arrow", {press(SDLK_UP)}, {extended_key(scan_up)}},
      {"three punctuation keys, then a space",
       {press(SDLK_PERIOD), typed("."), press(SDLK_MINUS), typed("-"), press(SDLK_SLASH),
        typed("/"), press(SDLK_SPACE), typed(" ")},
       {".", "-", "/", " "}},
      {"a space without its text, then a comma",
       {press(SDLK_SPACE), press(SDLK_COMMA), typed(",")},
       {" ", ","}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_after(c.events), c.keys) << c.name;
}

}  // namespace
}  // namespace tally
