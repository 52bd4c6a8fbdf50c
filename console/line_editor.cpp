#include "console/line_editor.h"

#include <algorithm>

#include "base/stop.h"
#include "console/pc_keys.h"

namespace tally {

namespace {

constexpr std::string_view redo_message = "Redo from start";

enum class EditAction {
  type_character,
  accept_line,
  backspace,
  delete_character,
  left,
  right,
  home,
  end,
  word_left,
  word_right,
  delete_to_end,
  delete_line,
  tab,
  toggle_insert,
  nothing,
  break_entry,
  bell,
};

struct KeyBinding {
  int first_code;
  int last_code;
  EditAction action;
  bool ends_insert_mode;
};

// Keys with a character code. Codes not listed (0) do nothing.
constexpr KeyBinding character_keys[] = {
    {code_ctrl_a, code_ctrl_a, EditAction::type_character, false},
    {code_ctrl_b, code_ctrl_b, EditAction::word_left, true},
    {code_ctrl_c, code_ctrl_c, EditAction::break_entry, false},
    {code_ctrl_d, code_ctrl_d, EditAction::type_character, false},
    {code_ctrl_e, code_ctrl_e, EditAction::delete_to_end, true},
    {code_ctrl_f, code_ctrl_f, EditAction::word_right, true},
    {code_bell, code_bell, EditAction::bell, false},
    {code_backspace, code_backspace, EditAction::backspace, false},
    {code_tab, code_tab, EditAction::tab, false},
    {code_line_feed, code_line_feed, EditAction::nothing, true},
    {code_ctrl_k, code_ctrl_k, EditAction::home, true},
    {code_ctrl_l, code_ctrl_l, EditAction::bell, false},
    {code_enter, code_enter, EditAction::accept_line, true},
    {code_ctrl_n, code_ctrl_n, EditAction::end, true},
    {code_ctrl_o, code_ctrl_q, EditAction::type_character, false},
    {code_ctrl_r, code_ctrl_r, EditAction::toggle_insert, false},
    {code_ctrl_s, code_ctrl_s, EditAction::type_character, false},
    {code_ctrl_t, code_ctrl_t, EditAction::nothing, false},
    {code_ctrl_u, code_ctrl_u, EditAction::delete_line, true},
    {code_ctrl_v, code_ctrl_z, EditAction::type_character, false},
    {code_escape, code_escape, EditAction::delete_line, true},
    {code_ctrl_backslash, code_ctrl_backslash, EditAction::right, true},
    {code_ctrl_close_bracket, code_ctrl_close_bracket, EditAction::left, true},
    {code_ctrl_6, code_ctrl_minus, EditAction::bell, false},
    {code_space, code_tilde, EditAction::type_character, false},
    {code_delete, code_delete, EditAction::type_character, false},
    {code_delete + 1, code_last, EditAction::type_character, false},
};

// Keys with an extended code (code 0, then the PC scan code). Codes not
// listed are ignored without a bell.
constexpr KeyBinding extended_keys[] = {
    {scan_ctrl_2, scan_ctrl_2, EditAction::bell, false},
    {scan_back_tab, scan_back_tab, EditAction::bell, false},
    {scan_alt_q, scan_alt_p, EditAction::bell, false},
    {scan_alt_a, scan_alt_l, EditAction::bell, false},
    {scan_alt_z, scan_alt_m, EditAction::bell, false},
    {scan_f1, scan_f10, EditAction::nothing, false},
    {scan_home, scan_home, EditAction::home, true},
    {scan_up, scan_up, EditAction::bell, false},
    {scan_page_up, scan_page_up, EditAction::bell, false},
    {scan_left, scan_left, EditAction::left, true},
    {scan_right, scan_right, EditAction::right, true},
    {scan_end, scan_end, EditAction::end, true},
    {scan_down, scan_down, EditAction::bell, false},
    {scan_page_down, scan_page_down, EditAction::bell, false},
    {scan_insert, scan_insert, EditAction::toggle_insert, false},
    {scan_delete, scan_delete, EditAction::delete_character, false},
    {scan_shift_f1, scan_alt_f10, EditAction::bell, false},
    {scan_ctrl_print_screen, scan_ctrl_print_screen, EditAction::bell, false},
    {scan_ctrl_left, scan_ctrl_left, EditAction::word_left, true},
    {scan_ctrl_right, scan_ctrl_right, EditAction::word_right, true},
    {scan_ctrl_end, scan_ctrl_end, EditAction::delete_to_end, true},
    {scan_ctrl_page_down, scan_ctrl_home, EditAction::bell, false},
    {scan_alt_1, scan_alt_equals, EditAction::bell, false},
    {scan_ctrl_page_up, scan_ctrl_page_up, EditAction::bell, false},
    {scan_f11, scan_f12, EditAction::nothing, false},
    {scan_shift_f11, scan_alt_f12, EditAction::bell, false},
};

template <std::size_t size>
const KeyBinding* find_binding(const KeyBinding (&table)[size], int code) {
  for (const KeyBinding& binding : table)
    if (code >= binding.first_code && code <= binding.last_code) return &binding;
  return nullptr;
}

int code_of(char character) { return static_cast<unsigned char>(character); }

// A key that goes into the line as its character code.
std::optional<int> typed_code(const Text& key) {
  if (key.size() != 1) return std::nullopt;
  const KeyBinding* binding = find_binding(character_keys, code_of(key[0]));
  if (binding == nullptr || binding->action != EditAction::type_character) return std::nullopt;
  return code_of(key[0]);
}

bool is_word_character(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
         (character >= '0' && character <= '9');
}

bool is_blank(char character) { return character == ' ' || character == '\t' || character == '\n'; }

int linear_position(int row, int column) { return (row - 1) * screen_columns + (column - 1); }
int row_of(int position) { return position / screen_columns + 1; }
int column_of(int position) { return position % screen_columns + 1; }

}  // namespace

LineEditor::LineEditor(Console& console) : console_(console), screen_(console.screen()) {}

Text LineEditor::run(SourceLocation where) {
  // The cursor is the editor's only while it runs; whatever ends the run
  // gives it back as it was.
  struct CursorRestore {
    TextScreen& screen;
    bool visible;
    CursorShape shape;
    ~CursorRestore() {
      screen.set_cursor_visible(visible);
      screen.set_cursor_shape(shape);
    }
  } restore{screen_, screen_.cursor_visible(), screen_.cursor_shape()};

  if (!started_) start();
  for (;;) {
    Text key = next_key(where);
    // Characters typed in a burst go in together; any other key first puts
    // in what was collected before it.
    while (const std::optional<int> code = typed_code(key)) {
      collected_.push_back(static_cast<char>(*code));
      if (static_cast<int>(collected_.size()) >= max_collected_characters ||
          !console_.key_waiting())
        break;
      key = take_waiting_key();
    }
    if (typed_code(key)) {
      put_in_collected();
      continue;
    }
    put_in_collected();
    if (carry_out(key) == Outcome::accepted) return text_;
  }
}

void LineEditor::start() {
  started_ = true;
  starts_after_wrap_ = screen_.wrap_pending();
  // The screen cursor stands where index 0 is shown; a pending wrap puts that
  // on column 1 of the next row.
  screen_index_ = 0;
  rest_cursor_at(0);
}

Text LineEditor::take_waiting_key() {
  // A key is known to be waiting, so this does not block, and the cursor
  // stays hidden: the burst is still being carried out.
  std::optional<Text> key = console_.wait_key();
  return key ? std::move(*key) : Text();
}

Text LineEditor::next_key(const SourceLocation& where) {
  screen_.set_cursor_shape(insert_mode_ ? CursorShape::half_block : CursorShape::underline);
  screen_.set_cursor_visible(true);
  std::optional<Text> key = console_.wait_key();
  screen_.set_cursor_visible(false);
  if (!key) error_stop(input_past_end, where);
  return std::move(*key);
}

LineEditor::Outcome LineEditor::carry_out(const Text& key) {
  const KeyBinding* binding = nullptr;
  if (key.size() == 1) {
    // From a pipe the lines end in CR, and a line feed (of CR LF) is no key.
    if (key[0] == '\n' && !console_.input_is_console()) return Outcome::go_on;
    binding = find_binding(character_keys, code_of(key[0]));
  } else if (key.size() == 2 && key[0] == '\0') {
    binding = find_binding(extended_keys, code_of(key[1]));
  }
  if (binding == nullptr) return Outcome::go_on;
  if (binding->ends_insert_mode) insert_mode_ = false;
  switch (binding->action) {
    case EditAction::accept_line:
      enter_row_ = screen_.cursor_row();
      move_to_line_end();
      return Outcome::accepted;
    case EditAction::break_entry:
      move_to_line_end();
      break_stop();
    case EditAction::type_character: type_characters(key); break;
    case EditAction::backspace: backspace(); break;
    case EditAction::delete_character: delete_at_cursor(); break;
    case EditAction::left: move_to(cursor_index_ > 0 ? cursor_index_ - 1 : 0); break;
    case EditAction::right: move_right(); break;
    case EditAction::home: move_to(0); break;
    case EditAction::end: move_to(static_cast<int>(text_.size())); break;
    case EditAction::word_left: move_to(word_left_index()); break;
    case EditAction::word_right: move_to(word_right_index()); break;
    case EditAction::delete_to_end: delete_to_end(); break;
    case EditAction::delete_line: delete_line(); break;
    case EditAction::tab:
      type_characters(Text(static_cast<std::size_t>(8 - cursor_index_ % 8), ' '));
      break;
    case EditAction::toggle_insert: insert_mode_ = !insert_mode_; break;
    case EditAction::bell: console_.bell(); break;
    case EditAction::nothing: break;
  }
  return Outcome::go_on;
}

void LineEditor::type_characters(std::string_view characters) {
  const int count = static_cast<int>(characters.size());
  const int length = static_cast<int>(text_.size());
  const int new_length =
      insert_mode_ ? length + count : std::max(length, cursor_index_ + count);
  if (new_length > max_entry_length) {
    console_.bell();
    return;
  }
  const int first_changed = cursor_index_;
  const auto at = static_cast<std::size_t>(cursor_index_);
  if (insert_mode_) {
    text_.insert(at, characters);
  } else {
    text_.replace(at, std::min(characters.size(), text_.size() - at), characters);
  }
  cursor_index_ += count;
  echo_from(first_changed, length);
}

void LineEditor::put_in_collected() {
  if (collected_.empty()) return;
  const Text characters = std::move(collected_);
  collected_.clear();
  type_characters(characters);
}

void LineEditor::backspace() {
  if (text_.empty()) return;
  const int old_length = static_cast<int>(text_.size());
  // At the start of the line Backspace takes the character under the cursor.
  if (cursor_index_ > 0) --cursor_index_;
  text_.erase(static_cast<std::size_t>(cursor_index_), 1);
  echo_from(cursor_index_, old_length);
}

void LineEditor::delete_at_cursor() {
  const int old_length = static_cast<int>(text_.size());
  if (cursor_index_ >= old_length) return;
  text_.erase(static_cast<std::size_t>(cursor_index_), 1);
  echo_from(cursor_index_, old_length);
}

void LineEditor::delete_to_end() {
  const int old_length = static_cast<int>(text_.size());
  if (cursor_index_ >= old_length) return;
  text_.resize(static_cast<std::size_t>(cursor_index_));
  echo_from(cursor_index_, old_length);
}

void LineEditor::delete_line() {
  const int old_length = static_cast<int>(text_.size());
  text_.clear();
  cursor_index_ = 0;
  echo_from(0, old_length);
}

void LineEditor::move_to(int index) {
  cursor_index_ = index;
  rest_cursor_at(index);
}

void LineEditor::move_right() {
  if (cursor_index_ < static_cast<int>(text_.size()))
    move_to(cursor_index_ + 1);
  else
    type_characters(" ");
}

int LineEditor::word_left_index() const {
  int index = cursor_index_;
  while (index > 0 && !is_word_character(text_[static_cast<std::size_t>(index - 1)])) --index;
  while (index > 0 && is_word_character(text_[static_cast<std::size_t>(index - 1)])) --index;
  return index;
}

int LineEditor::word_right_index() const {
  const int length = static_cast<int>(text_.size());
  int index = cursor_index_;
  while (index < length && is_word_character(text_[static_cast<std::size_t>(index)])) ++index;
  while (index < length && !is_word_character(text_[static_cast<std::size_t>(index)])) ++index;
  return index;
}

// Right behind the last character, where "*Break*" or the line end follows
// the typed text. Behind column 80 that is the pending wrap, never a scroll.
void LineEditor::move_to_line_end() {
  const int length = static_cast<int>(text_.size());
  if (length == 0) {
    go_to(0);
    return;
  }
  go_to(length - 1);
  screen_.write_text(Text(1, text_.back()));
  screen_index_ = length;
}

int LineEditor::position_of(int index) const {
  return linear_position(screen_.cursor_row(), screen_.cursor_column()) + (index - screen_index_);
}

// Puts the screen cursor on the cell of a line index. A cell below the text
// window scrolls the window up, as writing there would. A cell that has
// scrolled off its top (a line longer than the window) is shown on the
// window's first row instead, in the column the line's layout gives it.
void LineEditor::go_to(int index) {
  int position = position_of(index);
  const int first = linear_position(screen_.window_first_row(), 1);
  if (position < first)
    position = first + ((position - first) % screen_columns + screen_columns) % screen_columns;
  while (row_of(position) > screen_.window_last_row()) {
    screen_.move_cursor(screen_.window_last_row(), 1);
    screen_.line_end();
    position -= screen_columns;
  }
  screen_.move_cursor(row_of(position), column_of(position));
  screen_index_ = index;
}

// The cursor never rests in the wrap-pending state: behind a character in
// column 80 it rests on column 1 of the next row, with the character there
// (a space at the end of the line) written again so that the deferred line
// end has taken place.
void LineEditor::rest_cursor_at(int index) {
  go_to(index);
  const bool after_column_80 = screen_.cursor_column() == 1 && (index > 0 || starts_after_wrap_);
  if (!after_column_80) return;
  const auto at = static_cast<std::size_t>(index);
  screen_.write_text(Text(1, at < text_.size() ? text_[at] : ' '));
  screen_.move_cursor(std::nullopt, 1);
}

// Rewrites the line from the first changed index to its end, blanks the
// cells a shorter line no longer uses, and brings the cursor back.
void LineEditor::echo_from(int first_changed, int old_length) {
  go_to(first_changed);
  const int length = static_cast<int>(text_.size());
  // Written one by one: a character behind column 80 wraps (and scrolls at
  // the window's last row) as any written text does.
  for (int index = screen_index_; index < length; ++index) {
    screen_.write_text(Text(1, text_[static_cast<std::size_t>(index)]));
    screen_index_ = index + 1;
  }
  const int first_cell = linear_position(screen_.window_first_row(), 1);
  const int last_cell = linear_position(screen_.window_last_row(), screen_columns);
  for (int index = std::max(length, screen_index_); index < old_length; ++index) {
    const int position = position_of(index);
    if (position < first_cell || position > last_cell) continue;
    screen_.move_cursor(row_of(position), column_of(position));
    screen_.write_text(" ");
    screen_index_ = index + 1;
  }
  rest_cursor_at(cursor_index_);
}

std::optional<Text> single_item(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && is_blank(line[start])) ++start;
  if (start < line.size() && line[start] == '"') {
    const std::size_t closing = line.find('"', start + 1);
    if (closing == std::string_view::npos) return Text(line.substr(start + 1));
    std::size_t after = closing + 1;
    while (after < line.size() && is_blank(line[after])) ++after;
    if (after != line.size()) return std::nullopt;
    return Text(line.substr(start + 1, closing - start - 1));
  }
  std::string_view item = line.substr(start);
  if (item.find(',') != std::string_view::npos) return std::nullopt;
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  return Text(item);
}

Text read_entry_line(Console& console, std::string_view prompt, SourceLocation where) {
  TextScreen& screen = console.screen();
  for (;;) {
    screen.write_text(prompt);
    LineEditor editor(console);
    const Text line = editor.run(where);
    screen.move_cursor(editor.enter_row(), 1);
    screen.line_end();
    if (std::optional<Text> item = single_item(line)) return std::move(*item);
    screen.line_end();
    screen.write_text(redo_message);
    screen.line_end();
  }
}


}  // namespace tally
