/*
 * Checks how an SDL key code and its modifier bits become the text a program reads for that key. A
 * table covers letters with Shift, Caps Lock and Ctrl, control keys, the extended keys and the
 * keypad with and without Num Lock. A second test covers keys that must yield no text at all.
 */
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>

#include "display/window_presenter.h"

namespace tally {
namespace {

// Keys pressed in raysweep's window become the same key texts as keys
// typed on the terminal: characters, or code 0 and the PC scan code.
TEST(WindowKeyText, KeysBecomeKeyTexts) {
  const struct {
    const char* name;
    SDL_Keycode key;
    std::uint16_t modifiers;
    // The two-byte texts are built with an explicit length of 2. Without it the constructor would
    // stop at the leading zero byte and the expected text would be empty.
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
    // An assertion, not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(text.has_value()) << c.name;
    EXPECT_EQ(*text, c.text) << c.name;
  }
}

// A modifier pressed alone gives an empty optional, not an empty string, so a caller can tell that
// no key arrived.
TEST(WindowKeyText, ModifierKeysAloneGiveNoKey) {
  for (const SDL_Keycode key : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_CAPSLOCK})
    EXPECT_FALSE(window_key_text(key, KMOD_NONE).has_value()) << "key code " << key;
}

}  // namespace
}  // namespace tally
