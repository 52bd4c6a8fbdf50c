#include "window/window_keys.h"

#include <SDL_keycode.h>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace tally {

namespace {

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
  // Typed text is characters alone: a control code in it (an ESC) is no
  // key, and starts nothing.
  for (const char code : utf8_to_cp437_keys(utf8))
    console.push_key(char_text(static_cast<unsigned char>(code)));
}

}  // namespace tally
