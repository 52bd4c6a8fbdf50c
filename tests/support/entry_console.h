// The line editor's tests and the tool's entry tests on an in-memory
// console: keys by name, a script of them pressed, and the editor run until
// the script runs out.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"
#include "console/console.h"
#include "console/line_editor.h"
#include "tests/support/memory_device.h"
#include "console/pc_colours.h"
#include "console/pc_keys.h"

namespace tally::e2e {

namespace entry_keys {

// Keys by name, as the PC keyboard gives them.
inline const Text enter = "\r";
inline const Text backspace = "\b";
inline const Text tab = "\t";
inline const Text escape = "\x1b";
inline const Text ctrl_c = "\x03";
inline const Text left = extended_key(scan_left);
inline const Text right = extended_key(scan_right);
inline const Text home = extended_key(scan_home);
inline const Text end = extended_key(scan_end);
inline const Text insert = extended_key(scan_insert);
inline const Text delete_key = extended_key(scan_delete);
inline const Text ctrl_left = extended_key(scan_ctrl_left);
inline const Text ctrl_right = extended_key(scan_ctrl_right);
inline const Text ctrl_end = extended_key(scan_ctrl_end);

inline Text ctrl(char letter) { return char_text(letter - 'A' + 1); }

}  // namespace entry_keys

// A script of keys: an extended key as it is, any other text one key per
// character.
using Script = std::vector<Text>;

struct EntryConsole {
  explicit EntryConsole(bool terminal_input = true)
      : device(terminal_input, true), console(device, "TM4     ") {
    // The tool's working state: every row of the screen is in the window.
    console.screen().set_colours(white, black, black);
    console.screen().set_text_window(1, 25);
  }

  void press(const Script& script) {
    for (const Text& keys : script) {
      if (keys.size() == 2 && keys[0] == '\0') {
        console.push_key(keys);
        continue;
      }
      for (const char key : keys) console.push_key(Text(1, key));
    }
  }

  // Runs the editor over the pressed keys; the script running out of keys
  // ends the run where the editor waits for the next one.
  void edit_until_keys_run_out(LineEditor& editor) {
    EXPECT_THROW(editor.run(), ScriptExhausted);
  }

  TextScreen& screen() { return console.screen(); }

  MemoryDevice device;
  Console console;
};

}  // namespace tally::e2e
