#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_device.h"
#include "window/window_keys.h"

namespace tally {
namespace {

// Keys pressed in raysweep's window become the same key texts as keys
// typed on the terminal: characters, or code 0 and the PC scan code.
TEST(WindowKeyText, KeysBecomeKeyTexts) {
  // The two-byte texts pass their length, because a std::string made from the plain literal would
  // stop at the leading zero byte and be empty. Ctrl with a letter gives the letter's place in the
  // alphabet, so Ctrl+Z is 26, or 1a in hexadecimal. Caps Lock and Shift cancel each other out, so
  // q stays small.
  const struct {
    const char* name;
    SDL_Keycode key;
    std::uint16_t modifiers;
    std::string text;
  } cases[] = {
      {"space", SDLK_SPACE, KMOD_NONE, " "},
      {"q", SDLK_q, KMOD_NONE, "q"},
      {"Shift+q", SDLK_q, KMOD_LSHIFT, "Q"},
      {"Caps Lock q", SDLK_q, KMOD_CAPS, "Q"},
      {"Caps Lock Shift+q", SDLK_q, KMOD_CAPS | KMOD_RSHIFT, "q"},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, std::string(1, '\x01')},
      {"Ctrl+C", SDLK_c, KMOD_RCTRL, std::string(1, '\x03')},
      {"Ctrl+Z", SDLK_z, KMOD_LCTRL, std::string(1, '\x1a')},
      {"7", SDLK_7, KMOD_NONE, "7"},
      {"Enter", SDLK_RETURN, KMOD_NONE, "\r"},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, "\r"},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {"Tab", SDLK_TAB, KMOD_NONE, "\t"},
      {"up arrow", SDLK_UP, KMOD_NONE, std::string("\0\x48", 2)},
      {"down arrow", SDLK_DOWN, KMOD_NONE, std::string("\0\x50", 2)},
      {"left arrow", SDLK_LEFT, KMOD_NONE, std::string("\0\x4b", 2)},
      {"right arrow", SDLK_RIGHT, KMOD_NONE, std::string("\0\x4d", 2)},
      {"Home", SDLK_HOME, KMOD_NONE, std::string("\0\x47", 2)},
      {"End", SDLK_END, KMOD_NONE, std::string("\0\x4f", 2)},
      {"Page Up", SDLK_PAGEUP, KMOD_NONE, std::string("\0\x49", 2)},
      {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, std::string("\0\x51", 2)},
      {"Insert", SDLK_INSERT, KMOD_NONE, std::string("\0\x52", 2)},
      {"Delete", SDLK_DELETE, KMOD_NONE, std::string("\0\x53", 2)},
      {"F1", SDLK_F1, KMOD_NONE, std::string("\0\x3b", 2)},  // 59
      {"F10", SDLK_F10, KMOD_NONE, std::string("\0\x44", 2)},  // 68
      {"keypad 6 with Num Lock", SDLK_KP_6, KMOD_NUM, "6"},
      {"keypad 4 with Num Lock", SDLK_KP_4, KMOD_NUM, "4"},
      {"keypad 8 without Num Lock is the up arrow", SDLK_KP_8, KMOD_NONE, std::string("\0\x48", 2)},
  };
  for (const auto& c : cases) {
    const auto text = window_key_text(c.key, c.modifiers);
    // An empty optional must end the test here, since the next line reads its value.
    ASSERT_TRUE(text.has_value()) << c.name;
    EXPECT_EQ(*text, c.text) << c.name;
  }
}

// A combination such as Shift+q begins with a press of Shift alone; a key text for that press
// would come out as an extra key before the Q.
TEST(WindowKeyText, ModifierKeysAloneGiveNoKey) {
  for (const SDL_Keycode key : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_CAPSLOCK})
    EXPECT_FALSE(window_key_text(key, KMOD_NONE).has_value()) << "key code " << key;
}

// One event of the window: a key press (key code and modifiers) or the
// text that a press typed.
struct WindowEvent {
  // Chooses which of the other fields count: text when true, key and modifiers when false.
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
  // One reader takes the whole sequence, since a press and its text arrive as separate events but
  // must give one key between them.
  WindowKeyReader reader;
  for (const WindowEvent& event : events) {
    if (event.is_text)
      reader.text_typed(event.text, console);
    else
      reader.key_pressed(event.key, event.modifiers, console);
  }
  std::vector<Text> keys;
  // An empty text means that no key is waiting, which ends the loop.
  for (Text key = console.poll_key(); !key.empty(); key = console.poll_key()) keys.push_back(key);
  return keys;
}

// Letters, digits and punctuation come as typed, one key per press, whether
// the window reports them as a key press, as typed text, or as both.
TEST(WindowKeyReader, EveryPressGivesOneKeyAsTyped) {
  // Alt+A comes with the text "a", which must not follow the extended key as a second one. The
  // letter outside ASCII arrives as two UTF-8 bytes and becomes the single code 130. In the last
  // case the space has no text of its own, and the comma's text must not be lost or taken for the
  // space's.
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
  // Whole lists are compared, so a lost, doubled or misplaced key fails the case.
  for (const auto& c : cases) EXPECT_EQ(keys_after(c.events), c.keys) << c.name;
}

// Typed text is characters, whatever bytes it holds: an ESC in it (an input
// method's, or text pasted into the window) is no key and starts no
// sequence, so the characters after it come as typed.
TEST(WindowKeyReader, TypedTextWithAnEscapeInItIsItsCharacters) {
  const struct {
    const char* name;
    std::string text;
    std::vector<Text> keys;
  } cases[] = {
      {"an arrow's sequence", "\x1b[A", {"[", "A"}},
      {"the sequence of Alt+x", "\x1bx", {"x"}},
      {"an ESC between letters", "a\x1b" "b", {"a", "b"}},
      {"an ESC at the end", "q\x1b", {"q"}},
      {"a string's introducer", "\x1bP1$r\x1b\\", {"P", "1", "$", "r", "\\"}},
      {"an ESC before a letter outside ASCII", "\x1b\xC3\xA9", {char_text(130)}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_after({typed(c.text)}), c.keys) << c.name;
}

}  // namespace
}  // namespace tally
