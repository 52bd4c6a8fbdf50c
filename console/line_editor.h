// Line entry: the one-line editor, and the one-item rule with its
// "Redo from start" retry built on it. The number read from the line is the
// caller's business (tool/screen_numbers.h).
#pragma once

#include <optional>
#include <string_view>

#include "base/source_location.h"
#include "console/console.h"

namespace tally {

inline constexpr int max_entry_length = 255;
// Typed characters taken in one screen update, so that fast typing and keys
// typed ahead cost one echo per burst instead of one per key.
inline constexpr int max_collected_characters = 16;

// The one-line keyboard editor: overwrite and insert typing, the editing keys,
// the echo on the screen from where the cursor stood when it started. It
// borrows the screen cursor: shown while a key is awaited, hidden while the
// key is carried out, and back to what it was when the editor ends.
class LineEditor {
 public:
  explicit LineEditor(Console& console);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Edits until Enter and returns the whole line. Ctrl+C ends the program
  // through break_stop; the end of piped input is error 62. A run cut short
  // by any other exception leaves the editor as it was and may be resumed.
  Text run(SourceLocation where = SourceLocation::current());

  const Text& text() const { return text_; }
  int cursor_index() const { return cursor_index_; }
  bool insert_mode() const { return insert_mode_; }
  // The screen row the cursor stood on when Enter was pressed: the line end
  // after the entry starts there, even when the text runs on below it.
  int enter_row() const { return enter_row_; }

 private:
  enum class Outcome { go_on, accepted };

  void start();
  // Waits for the next key with the cursor shown.
  Text next_key(const SourceLocation& where);
  Text take_waiting_key();
  Outcome carry_out(const Text& key);

  // Puts characters into the line at the cursor (inserting or overwriting);
  // a result beyond max_entry_length rings the bell and changes nothing.
  void type_characters(std::string_view characters);
  void put_in_collected();

  void backspace();
  void delete_at_cursor();
  void delete_to_end();
  void delete_line();
  void move_to(int index);
  void move_right();
  int word_left_index() const;
  int word_right_index() const;
  void move_to_line_end();

  // Screen side. Positions count cells from (1, 1) row by row, so that the
  // cell after column 80 is column 1 of the next row.
  int position_of(int index) const;
  void go_to(int index);
  void rest_cursor_at(int index);
  void echo_from(int first_changed, int old_length);

  Console& console_;
  TextScreen& screen_;
  Text text_;
  int cursor_index_ = 0;
  bool insert_mode_ = false;
  Text collected_;
  bool started_ = false;
  // The prompt ended in column 80: the line starts on the next row.
  bool starts_after_wrap_ = false;
  // The line index whose cell the screen cursor is on.
  int screen_index_ = 0;
  int enter_row_ = 0;
};

// The one item of an entered line: leading blanks skipped; a double-quoted
// text (closing quote optional, only blanks after it), or the text up to the
// end with trailing spaces removed. Nothing when the line breaks the rule (a
// comma outside quotes, or more after a closing quote).
std::optional<Text> single_item(std::string_view line);

// Writes the prompt at the cursor, edits one line until Enter, performs the
// line end and returns the line's one item; a line that breaks the one-item
// rule gets "Redo from start" and a new prompt. Ctrl+C ends the program
// through break_stop; the end of piped input is error 62.
Text read_entry_line(Console& console, std::string_view prompt,
                     SourceLocation where = SourceLocation::current());

}  // namespace tally
