/*
 * Turns bytes into a readable screen through libvterm. Bytes given to feed run through its parser,
 * which calls the static functions below for bells, cursor properties and replies. Each gets the
 * VtermScreen back through the user pointer, so the object must stay at one address while the
 * terminal lives. Cells and the cursor position are not stored here but asked of libvterm at each
 * call.
 */
#include "tests/support/vterm_screen.h"

#include <vterm.h>

namespace tally::e2e {

// The lead byte tells the length and each later byte carries six bits: U+2500 gives E2 94 80.
std::string utf8_of(char32_t code_point) {
  std::string out;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

namespace {

int colour_index(const VTermColor& colour, bool foreground) {
  // Asked first, because a default colour also carries an index or RGB value and would otherwise
  // be reported as that.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  // The offset keeps 24-bit colours clear of palette indexes: RGB black is 1000, not 0.
  return 1000 + (colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue);
}

int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto* screen = static_cast<VtermScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) screen->note_cursor_visible(value->boolean != 0);
  if (prop == VTERM_PROP_CURSORSHAPE) screen->note_cursor_shape(value->number);
  return 1;
}

int on_bell(void* user) {
  static_cast<VtermScreen*>(user)->note_bell();
  return 1;
}

void on_output(const char* bytes, size_t length, void* user) {
  static_cast<VtermScreen*>(user)->answer(bytes, length);
}

VTermScreenCallbacks make_callbacks() {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = on_settermprop;
  callbacks.bell = on_bell;
  return callbacks;
}
// libvterm keeps the pointer rather than a copy, so the table must outlive every terminal.
const VTermScreenCallbacks screen_callbacks = make_callbacks();

}  // namespace

VtermScreen::VtermScreen(int rows, int columns,
                         std::function<void(const char*, std::size_t)> answer)
    : rows_(rows), columns_(columns), answer_(std::move(answer)) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, on_output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
  // Comes after the callbacks are set, so the cursor properties this reset announces reach the
  // object.
  vterm_screen_reset(screen_, 1);
}

// Frees the screen layer too; screen_ must not be freed separately.
VtermScreen::~VtermScreen() { vterm_free(vterm_); }

void VtermScreen::feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void VtermScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

ScreenCell VtermScreen::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  ScreenCell result;
  // The list ends at a zero unless it is full; combining marks follow their base character.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i)
    result.text += utf8_of(raw.chars[i]);
  result.foreground = colour_index(raw.fg, true);
  result.background = colour_index(raw.bg, false);
  result.blink = raw.attrs.blink != 0;
  result.bold = raw.attrs.bold != 0;
  result.underline = raw.attrs.underline != 0;
  result.reverse = raw.attrs.reverse != 0;
  return result;
}

std::string VtermScreen::row_text(int row, int first_column, int last_column) const {
  std::string text;
  // Columns past the current width are dropped, so asking for 1 to 200 on 80 columns reads 80
  // cells.
  for (int column = first_column; column <= last_column && column <= columns_; ++column) {
    const std::string character = cell(row, column).text;
    text += character.empty() ? " " : character;
  }
  return text;
}

int VtermScreen::cursor_row() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int VtermScreen::cursor_column() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

}  // namespace tally::e2e
