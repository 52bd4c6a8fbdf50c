// The browser test's reference: what the native build shows for the same
// input, printed as JSON for tests/web/browser_test.mjs.
//   web_reference tm4 [KEY...]     each KEY the hex of the bytes one key
//                                  press sent; each is typed only once tm4
//                                  waits for a key, as the test types them.
//                                  Prints the cells (code point, foreground,
//                                  background, blink), the cursor, the
//                                  palette, the tones and bells sounded, and
//                                  the exit status once tm4 has ended (null
//                                  while it still waits).
//   web_reference raysweep LINES   the 640 x 200 colour numbers after LINES
//                                  lines of the wipes, one row a line of hex
//                                  digits, and the palette.
#include <cstdio>
#include <iomanip>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "tests/support/memory_device.h"
#include "console/pc_colours.h"
#include "console/program_end.h"
#include "graphics/graphics_screen.h"
#include "graphics/wipe_loop.h"
#include "tool/tool.h"

namespace {

std::string bytes_of_hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// The code point the terminal shows for a cell: its UTF-8 form decoded.
unsigned shown_code_point(unsigned char code) {
  const std::string_view utf8 = tally::cp437_to_utf8(code);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 1) return byte(0);
  if (utf8.size() == 2) return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
  if (utf8.size() == 3) return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
  return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
}

void print_palette(std::ostream& out) {
  out << "\"palette\":[";
  for (int colour = 0; colour < tally::pc_colour_count; ++colour) {
    const tally::Rgb rgb = tally::pc_palette[colour];
    out << (colour ? "," : "") << "[" << int{rgb.red} << "," << int{rgb.green} << ","
        << int{rgb.blue} << "]";
  }
  out << "]";
}

int replay_tm4(int key_count, char** keys) {
  tally::MemoryDevice device(true, true);
  for (int i = 0; i < key_count; ++i) device.type_when_waited(bytes_of_hex(keys[i]));
  tally::Console console(device, "TM4     ");
  tally::Tool tool(console);
  std::optional<int> status;
  try {
    status = tally::run_program(console, [&] { tally::run_tool(tool); });
  } catch (const tally::ScriptExhausted&) {
    // Waits for the next key: the screen as it stands now.
  }
  const tally::TextScreen& screen = console.screen();
  std::ostringstream out;
  out << std::setprecision(17);
  out << "{\"status\":" << (status ? std::to_string(*status) : "null") << ",\"keys_left\":"
      << (device.script_done() ? "false" : "true") << ",\"cursor\":{\"row\":" << screen.cursor_row()
      << ",\"column\":" << screen.cursor_column()
      << ",\"visible\":" << (screen.cursor_visible() ? "true" : "false") << "},";
  out << "\"bells\":" << device.bells() << ",\"tones\":[";
  for (std::size_t i = 0; i < device.tones().size(); ++i)
    out << (i ? "," : "") << "[" << device.tones()[i].frequency << "," << device.tones()[i].seconds << "]";
  out << "],";
  print_palette(out);
  out << ",\"cells\":[";
  for (int row = 1; row <= tally::screen_rows; ++row) {
    out << (row > 1 ? ",\n" : "") << "[";
    for (int column = 1; column <= tally::screen_columns; ++column) {
      const tally::Cell& cell = screen.cell(row, column);
      out << (column > 1 ? "," : "") << "[" << shown_code_point(cell.code) << ","
          << int{cell.foreground} << "," << int{cell.background} << "," << (cell.blink ? 1 : 0)
          << "]";
    }
    out << "]";
  }
  out << "]}\n";
  std::cout << out.str();
  return 0;
}

int replay_raysweep(long lines) {
  tally::GraphicsScreen screen;
  screen.open();
  tally::WipeLoop loop;
  for (long i = 0; i < lines; ++i) loop.draw_next_line(screen);
  std::ostringstream out;
  out << "{";
  print_palette(out);
  out << ",\"rows\":[";
  constexpr char hex[] = "0123456789abcdef";
  for (int y = 0; y < tally::graphics_height; ++y) {
    out << (y ? ",\n\"" : "\"");
    for (int x = 0; x < tally::graphics_width; ++x) out << hex[screen.pixel(x, y)];
    out << "\"";
  }
  out << "]}\n";
  std::cout << out.str();
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view program = argc > 1 ? argv[1] : "";
  if (program == "tm4") return replay_tm4(argc - 2, argv + 2);
  if (program == "raysweep" && argc == 3) return replay_raysweep(std::atol(argv[2]));
  std::cerr << "usage: web_reference tm4 [KEY-HEX...] | web_reference raysweep LINES\n";
  return 2;
}
