// raysweep drawing in a terminal: bytes per second sent to the terminal,
// CPU time of the program per second, and the floor for the same frames
// (the least bytes the protocol needs for the pixels each frame changed),
// for each way of drawing (kitty graphics, sixel, coloured cells), on
// terminals of 80 x 25 and 200 x 60 cells of 8 x 16 pixels. The program
// runs on a pseudo-terminal whose other side answers the start-up queries
// as such a terminal would. Then one whole frame of the same picture, as
// raysweep's encoders write it and, when they are installed, as img2sixel
// (libsixel-bin) and chafa write it.
//
//   build/bench_raysweep_terminal [seconds]     (default 4.2: one cycle)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "vt/escape_sequences.h"
#include "console/pc_colours.h"
#include "picture/cell_encoder.h"
#include "graphics/graphics_screen.h"
#include "picture/kitty_encoder.h"
#include "picture/picture_choice.h"
#include "terminal/terminal_profile.h"
#include "picture/picture_encoder.h"
#include "picture/sixel_encoder.h"
#include "graphics/wipe_loop.h"
#include "tests/support/graphics_decoders.h"
#include "tests/support/pty_terminal.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tally::e2e::Pixel;

constexpr int cell_width = 8, cell_height = 16;

// User and system CPU time of a process so far, in seconds.
double cpu_seconds(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::strtoull(field.c_str(), nullptr, 10);
    if (index == 15) {
      system = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

enum class Way { kitty, sixel, cells };
const char* name_of(Way way) { return way == Way::kitty ? "kitty" : way == Way::sixel ? "sixel" : "cells"; }

std::size_t number_length(long value) { return std::to_string(value).size(); }

// A run of n equal sixels: literal up to three, "!n" and the sixel beyond.
std::size_t sixel_run_bytes(long n) { return n <= 3 ? static_cast<std::size_t>(n) : 2 + number_length(n); }

// The changed pixels' bounding box, or an empty one.
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};
Box changed_box(const std::vector<Pixel>& before, const std::vector<Pixel>& now, int width, int height) {
  Box box{width, height, -1, -1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * width + x);
      if (before[at] == now[at]) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

std::size_t cup_bytes(int x, int y) {
  std::string cup;
  tally::esc::CUP(cup, y / cell_height + 1, x / cell_width + 1);
  return cup.size();
}

// The least a sixel image costs that sets exactly the changed pixels in
// their colours over what is shown: the cursor to the cell, the introducer
// with a 1:1 aspect (ESC P 9 ; 1 q) and ST, each colour's register once,
// and per six-row band the skips and runs of each colour, a "$" and a
// selection for every colour past the first, "-" between bands.
std::size_t sixel_floor(const std::vector<Pixel>& before, const std::vector<Pixel>& now, int width, int height) {
  const Box box = changed_box(before, now, width, height);
  if (box.empty()) return 0;
  const int image_left = box.left - box.left % cell_width;
  const int image_top = box.top - box.top % cell_height;
  std::size_t bytes = cup_bytes(box.left, box.top) + 6 + 2;
  std::vector<bool> colour_used(16, false);
  for (int top = image_top; top <= box.bottom; top += 6) {
    if (top > image_top) bytes += 1;
    std::vector<std::vector<int>> bits(16, std::vector<int>(static_cast<std::size_t>(box.right - image_left + 1), 0));
    std::vector<bool> in_band(16, false);
    for (int y = top; y < std::min(top + 6, height); ++y)
      for (int x = image_left; x <= box.right; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * width + x);
        if (before[at] == now[at]) continue;
        const int colour = tally::e2e::pc_colour_number(now[at], tally::e2e::sixel_colour_tolerance);
        if (colour < 0) continue;
        bits[static_cast<std::size_t>(colour)][static_cast<std::size_t>(x - image_left)] |= 1 << (y - top);
        in_band[static_cast<std::size_t>(colour)] = true;
      }
    int colours_in_band = 0;
    for (int colour = 0; colour < 16; ++colour) {
      if (!in_band[static_cast<std::size_t>(colour)]) continue;
      colour_used[static_cast<std::size_t>(colour)] = true;
      if (colours_in_band++ > 0) bytes += 1 + 1 + number_length(colour);  // "$" "#c"
      const std::vector<int>& row = bits[static_cast<std::size_t>(colour)];
      int end = static_cast<int>(row.size());
      while (end > 0 && row[static_cast<std::size_t>(end - 1)] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && row[static_cast<std::size_t>(x + run)] == row[static_cast<std::size_t>(x)]) ++run;
        bytes += sixel_run_bytes(run);
        x += run;
      }
    }
  }
  for (int colour = 0; colour < 16; ++colour) {
    if (!colour_used[static_cast<std::size_t>(colour)]) continue;
    const tally::Rgb& rgb = tally::pc_palette[static_cast<std::size_t>(colour)];
    auto percent = [](int channel) { return (channel * 100 + 127) / 255; };
    bytes += 1 + number_length(colour) + 3 + number_length(percent(rgb.red)) + 1 +
             number_length(percent(rgb.green)) + 1 + number_length(percent(rgb.blue));
  }
  return bytes;
}

// The least a kitty image costs that holds the changed rectangle: its
// 24-bit pixels deflated at the best level, in base64, in the protocol's
// chunks of 4096, with the keys every image needs (a=T,f=24,o=z,s,v and the
// offsets in the cell where they are not 0) and the cursor to its cell.
std::size_t kitty_floor(const std::vector<Pixel>& before, const std::vector<Pixel>& now, int width, int height) {
  const Box box = changed_box(before, now, width, height);
  if (box.empty()) return 0;
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) {
      const Pixel& p = now[static_cast<std::size_t>(y * width + x)];
      rgb.push_back(static_cast<unsigned char>(p.red));
      rgb.push_back(static_cast<unsigned char>(p.green));
      rgb.push_back(static_cast<unsigned char>(p.blue));
    }
  uLongf packed = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> out(packed);
  compress2(out.data(), &packed, rgb.data(), static_cast<uLong>(rgb.size()), Z_BEST_COMPRESSION);
  const std::size_t base64 = (packed + 2) / 3 * 4;
  const std::size_t chunks = std::max<std::size_t>(1, (base64 + 4095) / 4096);
  std::size_t keys = std::string("a=T,f=24,o=z,s=,v=").size() + number_length(w) + number_length(h);
  if (box.left % cell_width) keys += 3 + number_length(box.left % cell_width);
  if (box.top % cell_height) keys += 3 + number_length(box.top % cell_height);
  // ESC _ G ... ; ... ESC \ per chunk, with "m=1," or "m=0" past the first.
  return cup_bytes(box.left, box.top) + keys + base64 + chunks * 6 + (chunks - 1) * 4;
}

struct Measured {
  double bytes_per_second = 0, cpu = 0, floor_per_second = 0;
  bool ended = false;
};

// huge: the terminal claims 65535 x 65535 pixels (and sixel images as
// large): the picture's bound is what keeps the cost down.
Measured measure(Way way, int rows, int columns, double seconds, bool huge = false) {
  tally::e2e::PtyTerminal terminal(rows, columns, huge ? 65535 : columns * cell_width,
                                   huge ? 65535 : rows * cell_height);
  if (way != Way::cells)
    terminal.answer_queries_with([way, huge](std::string_view output) {
      const bool asked = output.find("\x1b[c") != std::string_view::npos;
      return std::string(huge && asked ? "\x1b[?2;0;65535;65535S" : "") +
             tally::e2e::answer_queries_as(
                 way == Way::kitty ? tally::e2e::GraphicsProtocol::kitty : tally::e2e::GraphicsProtocol::sixel, output);
    });
  terminal.keep_output();
  tally::e2e::SpawnOptions options;
  options.arguments = {"--terminal"};
  terminal.spawn(RAYSWEEP_PATH, options);
  // Past the start-up and the first paint.
  for (const auto until = Clock::now() + 500ms; Clock::now() < until;) terminal.pump(10ms);
  const std::size_t start_at = terminal.output().size();
  const std::uint64_t bytes_before = terminal.bytes_received();
  const double cpu_before = cpu_seconds(terminal.child_pid());
  const auto start = Clock::now();
  std::vector<std::size_t> ends;  // where each read ended: a frame, near enough
  for (const auto until = start + std::chrono::duration<double>(seconds); Clock::now() < until;) {
    terminal.pump(5ms);
    if (ends.empty() || ends.back() != terminal.output().size()) ends.push_back(terminal.output().size());
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  Measured result;
  result.cpu = 100.0 * (cpu_seconds(terminal.child_pid()) - cpu_before) / elapsed;
  result.bytes_per_second = static_cast<double>(terminal.bytes_received() - bytes_before) / elapsed;
  terminal.type(" ");
  result.ended = terminal.wait_exit(5s) == 0;
  if (way == Way::cells || huge) return result;
  // The same frames again, decoded: what each changed, and its floor.
  tally::e2e::PictureTerminal shown(rows, columns, cell_width, cell_height);
  shown.feed(std::string_view(terminal.output()).substr(0, start_at));
  std::vector<Pixel> before = shown.picture();
  std::size_t fed = start_at;
  double floor = 0;
  for (const std::size_t end : ends) {
    shown.feed(std::string_view(terminal.output()).substr(fed, end - fed));
    fed = end;
    std::vector<Pixel> now = shown.picture();
    floor += static_cast<double>(way == Way::sixel ? sixel_floor(before, now, shown.width(), shown.height())
                                                   : kitty_floor(before, now, shown.width(), shown.height()));
    before = std::move(now);
  }
  result.floor_per_second = floor / elapsed;
  return result;
}

// A whole frame of the picture, as raysweep's encoder of the way writes it
// and as the peers do; the picture is the model half way through a sweep.
struct WholeFrame {
  int width = 0, height = 0;  // in the way's units
  std::size_t raysweep = 0;
  long img2sixel = -1, chafa = -1;  // -1: not installed
};

long bytes_of_command(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return -1;
  long total = 0;
  char buffer[65536];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) total += static_cast<long>(count);
  return ::pclose(pipe) == 0 && total > 0 ? total : -1;
}

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

WholeFrame whole_frame(Way way, int rows, int columns) {
  tally::GraphicsScreen screen;
  screen.open();
  tally::WipeLoop loop;
  for (int line = 0; line < 200 + 320; ++line) loop.draw_next_line(screen);
  const tally::TerminalGeometry geometry{rows, columns, columns * cell_width, rows * cell_height};
  tally::TerminalAnswers answers;
  const tally::PictureWay picture_way = way == Way::kitty   ? tally::PictureWay::kitty
                                        : way == Way::sixel ? tally::PictureWay::sixel
                                                            : tally::PictureWay::cells;
  // A terminal of 16 colours whose erases paint in the current background.
  tally::TerminalProfile profile;
  profile.terminfo.background_colour_erase = true;
  std::unique_ptr<tally::PictureEncoder> encoder = tally::make_picture_encoder(picture_way, answers, profile);
  const tally::CanvasLayout canvas = encoder->lay_out(geometry);
  const tally::PixelArea picture = tally::fit_picture(canvas.width, canvas.height, canvas.unit_width, canvas.unit_height);
  const tally::PictureScaler scaler(picture, canvas.width, canvas.height);
  WholeFrame frame;
  std::vector<std::uint8_t> colours;
  if (way == Way::cells) {
    frame.width = columns;
    frame.height = rows;
    scaler.render(screen.pixels(), {0, 0, canvas.width, canvas.height}, colours);
    tally::CellPainter painter(canvas.height / 2, canvas.width, tally::ColourDepth::ansi_16);
    std::string out;
    painter.paint(colours, 0, canvas.height / 2 - 1, out);
    frame.raysweep = out.size();
  } else {
    frame.width = picture.width;
    frame.height = picture.height;
    scaler.render(screen.pixels(), picture, colours);
    std::string out;
    if (way == Way::sixel) {
      out = tally::sixel_image(colours, picture.width, picture.height);
    } else {
      tally::kitty::Deflater deflater;
      tally::kitty::append_image(
          out, picture.width, picture.height, {}, 1,
          [&](int y, std::uint8_t* row) {
            std::copy_n(colours.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
                        picture.width, row);
          },
          deflater);
    }
    frame.raysweep = out.size();
  }
  // The same picture for the peers, as a PPM file of its pixels (cells: two
  // a cell).
  const int image_width = picture.width;
  const int image_height = picture.height;
  if (way == Way::cells) scaler.render(screen.pixels(), picture, colours);
  char path[] = "/tmp/bench_raysweep_terminal_XXXXXX.ppm";
  const int fd = ::mkstemps(path, 4);
  if (fd < 0) return frame;
  std::string ppm = "P6\n" + std::to_string(image_width) + " " + std::to_string(image_height) + "\n255\n";
  for (const std::uint8_t colour : colours) {
    const tally::Rgb& rgb = tally::pc_palette[colour];
    ppm += static_cast<char>(rgb.red);
    ppm += static_cast<char>(rgb.green);
    ppm += static_cast<char>(rgb.blue);
  }
  const bool written = ::write(fd, ppm.data(), ppm.size()) == static_cast<ssize_t>(ppm.size());
  ::close(fd);
  if (written) {
    if (way == Way::sixel && installed("img2sixel")) frame.img2sixel = bytes_of_command(std::string("img2sixel ") + path);
    if (installed("chafa")) {
      const std::string cells = std::to_string(columns) + "x" + std::to_string(rows);
      if (way == Way::sixel) frame.chafa = bytes_of_command("chafa -f sixels -s " + cells + " " + path);
      if (way == Way::kitty) frame.chafa = bytes_of_command("chafa -f kitty -s " + cells + " " + path);
      if (way == Way::cells)
        frame.chafa = bytes_of_command("chafa -f symbols --symbols vhalf -c 16 -s " + cells + " " + path);
    }
  }
  ::unlink(path);
  return frame;
}

std::string figure(long value) { return value < 0 ? "—" : std::to_string(value); }
std::string ratio(double a, double b) {
  if (a <= 0 || b <= 0) return "—";
  char text[32];
  std::snprintf(text, sizeof text, a / b < 0.1 ? "%.4f" : "%.2f", a / b);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.2;
  std::printf("raysweep in a terminal, %.1f s each (cells of 8 x 16 pixels)\n\n", seconds);
  std::printf("| way | terminal | bytes/s | CPU | floor bytes/s | raysweep / floor | end |\n"
              "|---|---|---:|---:|---:|---:|---|\n");
  const std::pair<int, int> sizes[] = {{25, 80}, {60, 200}};
  for (const Way way : {Way::kitty, Way::sixel, Way::cells})
    for (const auto& [rows, columns] : sizes) {
      const Measured m = measure(way, rows, columns, seconds);
      std::printf("| %s | %d x %d | %.0f | %.1f %% | %s | %s | %s |\n", name_of(way), columns, rows,
                  m.bytes_per_second, m.cpu, m.floor_per_second > 0 ? figure(std::lround(m.floor_per_second)).c_str() : "—",
                  ratio(m.bytes_per_second, m.floor_per_second).c_str(),
                  m.ended ? "ended by the space bar" : "did not end");
      std::fflush(stdout);
    }
  std::printf("\nTold of 65535 x 65535 pixels (80 x 25 cells): the picture bounded at 4096 x 4096\n\n"
              "| way | bytes/s | CPU | end |\n|---|---:|---:|---|\n");
  for (const Way way : {Way::kitty, Way::sixel}) {
    const Measured m = measure(way, 25, 80, seconds, true);
    std::printf("| %s | %.0f | %.1f %% | %s |\n", name_of(way), m.bytes_per_second, m.cpu,
                m.ended ? "ended by the space bar" : "did not end");
    std::fflush(stdout);
  }
  std::printf("\nOne whole frame of the same picture (sweep 2 half way), bytes\n\n"
              "| way | terminal | picture | raysweep | img2sixel | chafa | raysweep / img2sixel | raysweep / chafa |\n"
              "|---|---|---|---:|---:|---:|---:|---:|\n");
  for (const Way way : {Way::kitty, Way::sixel, Way::cells})
    for (const auto& [rows, columns] : sizes) {
      const WholeFrame f = whole_frame(way, rows, columns);
      std::printf("| %s | %d x %d | %d x %d %s | %zu | %s | %s | %s | %s |\n", name_of(way), columns, rows, f.width,
                  f.height, way == Way::cells ? "cells" : "px", f.raysweep, figure(f.img2sixel).c_str(),
                  figure(f.chafa).c_str(), ratio(static_cast<double>(f.raysweep), static_cast<double>(f.img2sixel)).c_str(),
                  ratio(static_cast<double>(f.raysweep), static_cast<double>(f.chafa)).c_str());
    }
}
