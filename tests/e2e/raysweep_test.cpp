// raysweep end to end: the real program in a real X server (Xvfb), its
// window read back with xwd, keys on a standard input pipe kept open; the
// window's size on a small screen and after a resize; the X server going
// away under it; and the same program where no display can be reached.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/pc_colours.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/xvfb.h"

#include <chrono>
#include <cctype>
#include <cstdio>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <regex>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <utility>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>


namespace tally::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Outside the picture, and where nothing was drawn yet.
constexpr Pixel black{0x00, 0x00, 0x00};

bool program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= directories.size()) {
    const std::size_t end = directories.find(':', start);
    const std::string directory =
        directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!directory.empty() && ::access((directory + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// A window's picture, from the XWD dump that xwd writes.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;
  Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

std::optional<Picture> parse_xwd(const std::string& data) {
  auto card32 = [&](std::size_t field) -> std::uint32_t {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data()) + field * 4;
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
  };
  if (data.size() < 100) return std::nullopt;
  const std::uint32_t header_size = card32(0);
  const std::uint32_t width = card32(4), height = card32(5);
  const std::uint32_t byte_order = card32(7);
  const std::uint32_t bits_per_pixel = card32(11);
  const std::uint32_t bytes_per_line = card32(12);
  const std::uint32_t masks[3] = {card32(14), card32(15), card32(16)};
  const std::uint32_t colour_entries = card32(19);
  if (card32(1) != 7 || card32(2) != 2 || bits_per_pixel != 32) return std::nullopt;
  const std::size_t image_start = header_size + colour_entries * 12u;
  if (data.size() < image_start + std::size_t{bytes_per_line} * height) return std::nullopt;

  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(data.data()) + image_start +
                          std::size_t{y} * bytes_per_line + std::size_t{x} * 4;
      const std::uint32_t value =
          byte_order == 0 ? (std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[2]} << 16 |
                             std::uint32_t{bytes[1]} << 8 | bytes[0])
                          : (std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                             std::uint32_t{bytes[2]} << 8 | bytes[3]);
      int channel[3];
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t mask = masks[c];
        const int shift = mask == 0 ? 0 : __builtin_ctz(mask);
        channel[c] = static_cast<int>((value & mask) >> shift);
      }
      picture.pixels.push_back({channel[0], channel[1], channel[2]});
    }
  return picture;
}

std::optional<Picture> screenshot_of_window(const std::string& display) {
  ChildProcess xwd({"/usr/bin/xwd", "-silent", "-name", "raysweep"},
            display_environment({"DISPLAY=" + display}));
  if (!xwd.started()) return std::nullopt;
  const auto status = xwd.wait_exit(10s);
  if (status != 0) return std::nullopt;
  return parse_xwd(xwd.standard_output());
}

// Runs an X client in the display to its end: its standard output, or
// nothing if it failed.
std::optional<std::string> run_x_client(const std::vector<std::string>& command,
                                        const std::string& display) {
  ChildProcess client(command, display_environment({"DISPLAY=" + display}));
  if (!client.started() || client.wait_exit(10s) != 0) return std::nullopt;
  return client.standard_output();
}

// The window named raysweep as xwininfo tells it: its X id and its size
// (xwd's picture of it stops at the screen's edges).
struct WindowInfo {
  std::string id;
  int width = 0;
  int height = 0;
};

std::optional<WindowInfo> raysweep_window(const std::string& display) {
  const auto info = run_x_client({"/usr/bin/xwininfo", "-name", "raysweep"}, display);
  std::smatch id, width, height;
  if (!info || !std::regex_search(*info, id, std::regex("Window id: (0x[0-9a-fA-F]+)")) ||
      !std::regex_search(*info, width, std::regex("Width: ([0-9]+)")) ||
      !std::regex_search(*info, height, std::regex("Height: ([0-9]+)")))
    return std::nullopt;
  return WindowInfo{id[1], std::stoi(width[1]), std::stoi(height[1])};
}

std::string raysweep_window_id(const std::string& display) {
  const auto window = raysweep_window(display);
  return window ? window->id : "";
}

// Waits for a look at the window that satisfies the condition; the last
// look, whatever it showed, if none did in time.
std::optional<Picture> wait_for_window(const std::string& display, ChildProcess& raysweep,
                                       const std::function<bool(const Picture&)>& condition) {
  std::optional<Picture> window;
  const auto deadline = Clock::now() + 15s;
  while (Clock::now() < deadline && raysweep.running()) {
    window = screenshot_of_window(display);
    if (window && condition(*window)) break;
    std::this_thread::sleep_for(100ms);
  }
  return window;
}

bool is_black(const Picture& window, int left, int top, int width, int height) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      if (window.at(x, y) != black) return false;
  return true;
}

// Where pixel (x, y) of the 640 x 200 screen lands in the 1280 x 960 window:
// the middle of its 2 x 4.8 block.
Pixel screen_pixel(const Picture& window, int x, int y) {
  return window.at(x * 2 + 1, static_cast<int>((y + 0.5) * 4.8));
}

const std::regex illegal_function_call_line(
    "\r\nIllegal function call in module RAYSWEEP at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");

TEST(Raysweep, SweepsInItsWindowUntilASpaceArrives) {
  if (!program_on_path("Xvfb") && ::access(xvfb_path().c_str(), X_OK) != 0)
    GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_EQ(::access("/usr/bin/xwd", X_OK), 0) << "xwd (x11-apps) is needed to read the window";
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

  ChildProcess raysweep({RAYSWEEP_PATH}, display_environment({"DISPLAY=" + server.display()}));
  ASSERT_TRUE(raysweep.started());

  // Wait until the first sweep has covered the screen: no black inside.
  std::optional<Picture> window;
  bool first_sweep_done = false;
  const auto deadline = Clock::now() + 15s;
  while (Clock::now() < deadline && !first_sweep_done) {
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(raysweep.running()) << "raysweep ended early: " << raysweep.standard_output();
    window = screenshot_of_window(server.display());
    if (!window) continue;
    if (window->width != 1280 || window->height != 960) continue;
    first_sweep_done = screen_pixel(*window, 639, 199) != black && screen_pixel(*window, 1, 199) != black;
  }
  ASSERT_TRUE(window.has_value()) << "no window named raysweep";
  EXPECT_EQ(window->width, 1280);
  EXPECT_EQ(window->height, 960);
  ASSERT_TRUE(first_sweep_done) << "the first sweep never reached the bottom";

  // Nearest-neighbour scaling: every pixel of the window is a screen colour.
  std::set<Pixel> strange;
  for (const Pixel& colour : window->pixels)
    if (pc_colour_number(colour) < 0) strange.insert(colour);
  EXPECT_TRUE(strange.empty()) << strange.size() << " colours that are not screen colours";

  // Row 0 and column 0 are never drawn.
  for (int x = 0; x < 640; ++x) EXPECT_EQ(screen_pixel(*window, x, 0), black) << "x " << x;
  for (int y = 0; y < 200; ++y) EXPECT_EQ(screen_pixel(*window, 0, y), black) << "y " << y;

  // The swept area shows the sweep just finished and the one crossing it:
  // two consecutive colours of the first cycle (1 blue, 2 green, 3 cyan,
  // 4 red), the newer one from the top (sweep 3 from the bottom) or from the
  // left (sweep 4 from the right).
  std::set<int> colours;
  for (int y = 1; y < 200; ++y)
    for (int x = 1; x < 640; ++x) colours.insert(pc_colour_number(screen_pixel(*window, x, y)));
  ASSERT_GE(colours.size(), 1u);
  ASSERT_LE(colours.size(), 2u);
  const int older = *colours.begin();
  const int newer = *colours.rbegin();
  EXPECT_GE(older, 1);
  EXPECT_LE(newer, 5) << "more than a cycle passed before the first look";
  if (colours.size() == 2) {
    EXPECT_EQ(newer, older + 1);
    const bool vertical_sweep = newer % 2 == 0;  // sweeps 2 and 4 draw columns
    for (int y = 1; y < 200; ++y)
      for (int x = 1; x < 640; ++x) {
        const Pixel here = screen_pixel(*window, x, y);
        const Pixel same_line = vertical_sweep ? screen_pixel(*window, x, 1) : screen_pixel(*window, 1, y);
        if (here != same_line) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") breaks the line it belongs to";
          x = 640;
          y = 200;
        }
      }
  }

  // Other keys are read and dropped; the space ends it in order.
  raysweep.send("q\r\x1b");
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(raysweep.running()) << "a key other than the space ended it";
  raysweep.send(" ");
  EXPECT_EQ(raysweep.wait_exit(3s), 0);
  EXPECT_EQ(raysweep.standard_output(), "") << "an orderly end writes nothing";
  EXPECT_EQ(raysweep.standard_error(), "") << "nothing of SDL's or Xlib's reaches standard error";
}

// On a screen smaller than 1280 x 960 the window opens at the largest 4:3
// size that the screen holds (no window manager: all of it is usable).
TEST(Raysweep, OpensAtTheLargestFourByThreeSizeTheScreenHolds) {
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  const struct {
    const char* screen;
    int width, height;
  } cases[] = {
      {"800x600x24", 800, 600},
      {"1024x700x24", 932, 699},
  };
  for (const auto& c : cases) {
    XvfbServer server(c.screen);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    ChildProcess raysweep({RAYSWEEP_PATH}, display_environment({"DISPLAY=" + server.display()}));
    ASSERT_TRUE(wait_for_window(server.display(), raysweep, [](const Picture&) { return true; }))
        << c.screen << ": no window named raysweep";
    const auto window = raysweep_window(server.display());
    ASSERT_TRUE(window.has_value()) << c.screen;
    EXPECT_EQ(window->width, c.width) << c.screen;
    EXPECT_EQ(window->height, c.height) << c.screen;
    EXPECT_EQ(window->width * 3, window->height * 4) << c.screen << ": not 4:3";
    raysweep.send(" ");
    EXPECT_EQ(raysweep.wait_exit(3s), 0) << c.screen;
    EXPECT_EQ(raysweep.standard_error(), "") << c.screen;
  }
}

// An image's pixels as 0xAARRGGBB, rows from the top.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Reads an 8-bit RGBA PNG (the icon files' own form), undoing each row's
// filter as the PNG format defines them.
std::optional<Icon> read_rgba_png(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<unsigned char> bytes;
  unsigned char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + count);
  std::fclose(file);
  const auto number = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  Icon icon;
  std::vector<unsigned char> compressed;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint32_t length = number(at);
    const std::string type(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8);
    if (at + 12 + length > bytes.size()) return std::nullopt;
    const auto data = bytes.begin() + static_cast<long>(at) + 8;
    if (type == "IHDR") {
      icon.width = static_cast<int>(number(at + 8));
      icon.height = static_cast<int>(number(at + 12));
      if (data[8] != 8 || data[9] != 6) return std::nullopt;  // 8 bits, RGBA
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), data, data + length);
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(icon.width) * 4;
  std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(icon.height));
  uLongf raw_length = raw.size();
  if (::uncompress(raw.data(), &raw_length, compressed.data(), compressed.size()) != Z_OK ||
      raw_length != raw.size())
    return std::nullopt;
  std::vector<unsigned char> rows(stride * static_cast<std::size_t>(icon.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(icon.height); ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    for (std::size_t x = 0; x < stride; ++x) {
      const int left = x >= 4 ? rows[y * stride + x - 4] : 0;
      const int up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const int corner = x >= 4 && y > 0 ? rows[(y - 1) * stride + x - 4] : 0;
      int predicted = 0;
      switch (filter) {
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: {
          const int estimate = left + up - corner;
          const int to_left = std::abs(estimate - left), to_up = std::abs(estimate - up),
                    to_corner = std::abs(estimate - corner);
          predicted = to_left <= to_up && to_left <= to_corner ? left : to_up <= to_corner ? up : corner;
          break;
        }
        default: break;
      }
      rows[y * stride + x] = static_cast<unsigned char>(raw[y * (stride + 1) + 1 + x] + predicted);
    }
  }
  for (std::size_t at = 0; at < rows.size(); at += 4)
    icon.pixels.push_back(std::uint32_t{rows[at + 3]} << 24 | std::uint32_t{rows[at]} << 16 |
                          std::uint32_t{rows[at + 1]} << 8 | rows[at + 2]);
  return icon;
}

// The icon a window shows its window manager (_NET_WM_ICON: width, height,
// then 0xAARRGGBB pixels), as xprop reads it.
std::optional<Icon> window_icon(const std::string& display) {
  const auto property = run_x_client(
      {"/usr/bin/xprop", "-name", "raysweep", "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"},
      display);
  if (!property) return std::nullopt;
  const std::size_t equals = property->find('=');
  if (equals == std::string::npos) return std::nullopt;
  std::vector<std::uint32_t> numbers;
  const char* text = property->c_str() + equals + 1;
  char* end = nullptr;
  for (unsigned long value; (value = std::strtoul(text, &end, 10)), end != text; text = end) {
    numbers.push_back(static_cast<std::uint32_t>(value));
    while (*end == ',' || *end == ' ') ++end;
  }
  if (numbers.size() < 2) return std::nullopt;
  Icon icon{static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), {}};
  icon.pixels.assign(numbers.begin() + 2, numbers.end());
  return icon;
}

// The window shows the same picture as the menu entry's icon files, so that
// the task bar and the window switcher show raysweep's icon too.
TEST(Raysweep, TheWindowShowsTheIconOfItsMenuEntry) {
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  const auto file_icon = read_rgba_png(RAYSWEEP_ICON_64_PATH);
  ASSERT_TRUE(file_icon.has_value()) << RAYSWEEP_ICON_64_PATH << " cannot be read";
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildProcess raysweep({RAYSWEEP_PATH}, display_environment({"DISPLAY=" + server.display()}));
  ASSERT_TRUE(wait_for_window(server.display(), raysweep, [](const Picture&) { return true; }))
      << "no window named raysweep";
  const auto shown = window_icon(server.display());
  ASSERT_TRUE(shown.has_value()) << "the window has no icon";
  EXPECT_EQ(shown->width, 64);
  EXPECT_EQ(shown->height, 64);
  ASSERT_EQ(shown->pixels.size(), file_icon->pixels.size());
  EXPECT_TRUE(shown->pixels == file_icon->pixels) << "the window's icon differs from the icon file";
  raysweep.send(" ");
  EXPECT_EQ(raysweep.wait_exit(3s), 0);
}

// With a window manager the window and its frame fit the screen together:
// the largest 4:3 window that leaves room for the frame.
TEST(Raysweep, WithAWindowManagerTheWindowAndItsFrameFitTheScreen) {
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  ASSERT_EQ(::access("/usr/bin/openbox", X_OK), 0) << "openbox is needed as the window manager";
  XvfbServer server("800x600x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildProcess window_manager({"/usr/bin/openbox"}, display_environment({"DISPLAY=" + server.display()}));
  const auto managing = [&] {
    const auto root = run_x_client({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"},
                                   server.display());
    return root && root->find("window id") != std::string::npos;
  };
  const auto deadline = Clock::now() + 15s;
  while (Clock::now() < deadline && !managing()) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(managing()) << "openbox did not start";

  ChildProcess raysweep({RAYSWEEP_PATH}, display_environment({"DISPLAY=" + server.display()}));
  ASSERT_TRUE(wait_for_window(server.display(), raysweep, [](const Picture&) { return true; }));
  const auto window = raysweep_window(server.display());
  ASSERT_TRUE(window.has_value());
  const auto extents = run_x_client(
      {"/usr/bin/xprop", "-id", window->id, "_NET_FRAME_EXTENTS"}, server.display());
  std::smatch frame;
  ASSERT_TRUE(extents && std::regex_search(*extents, frame,
                                           std::regex("= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)")))
      << (extents ? *extents : "xprop failed");
  const int frame_width = std::stoi(frame[1]) + std::stoi(frame[2]);  // left, right
  const int frame_height = std::stoi(frame[3]) + std::stoi(frame[4]);  // top, bottom
  EXPECT_GT(frame_width + frame_height, 0) << "openbox drew no frame";
  EXPECT_EQ(window->width * 3, window->height * 4) << window->width << " x " << window->height;
  EXPECT_LE(window->width + frame_width, 800);
  EXPECT_LE(window->height + frame_height, 600);
  // One 4:3 step larger would not fit.
  EXPECT_TRUE(window->width + 4 + frame_width > 800 || window->height + 3 + frame_height > 600)
      << window->width << " x " << window->height << " is not the largest that fits";
  raysweep.send(" ");
  EXPECT_EQ(raysweep.wait_exit(3s), 0);
}

// Resized to a wide window, the whole picture is shown again in the largest
// 4:3 area, centred, black bars either side, and the sweeps go on in it.
TEST(Raysweep, AResizedWindowShowsTheWholePictureCentred) {
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  ASSERT_EQ(::access("/usr/bin/xdotool", X_OK), 0) << "xdotool is needed to resize the window";
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildProcess raysweep({RAYSWEEP_PATH}, display_environment({"DISPLAY=" + server.display()}));
  ASSERT_TRUE(wait_for_window(server.display(), raysweep, [](const Picture&) { return true; }));
  const std::string id = raysweep_window_id(server.display());
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(run_x_client({"/usr/bin/xdotool", "windowsize", id, "1000", "500"}, server.display()));

  // 1000 x 500 holds a 666 x 500 picture from x = 167: columns 0 to 166 and
  // 833 to 999 are bars. Row 0 and column 0 of the screen are never drawn;
  // every other line is, in each sweep.
  constexpr int left = 167, width = 666;
  const auto swept = [&](const Picture& window) {
    return window.width == 1000 && window.height == 500 &&
           window.at(left + width - 1, 499) != black && window.at(left + 4, 499) != black &&
           window.at(left + width - 1, 4) != black;
  };
  const auto window = wait_for_window(server.display(), raysweep, swept);
  ASSERT_TRUE(window && swept(*window)) << "the resized window never showed a swept picture";
  EXPECT_TRUE(is_black(*window, 0, 0, left, 500)) << "left bar";
  EXPECT_TRUE(is_black(*window, left + width, 0, 1000 - left - width, 500)) << "right bar";
  EXPECT_TRUE(is_black(*window, left, 0, width, 1)) << "screen row 0";
  EXPECT_TRUE(is_black(*window, left, 0, 1, 500)) << "screen column 0";
  int strange = 0;
  for (const Pixel& colour : window->pixels)
    if (pc_colour_number(colour) < 0) ++strange;
  EXPECT_EQ(strange, 0) << "window pixels that are not screen colours";
  EXPECT_TRUE(raysweep.running());
  raysweep.send(" ");
  EXPECT_EQ(raysweep.wait_exit(3s), 0);
}

TEST(Raysweep, WithoutADisplayItStopsWithIllegalFunctionCall) {
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> without;
    std::vector<std::string> arguments;
  } cases[] = {
      {"no DISPLAY", {}, {}, {}},
      {"a display that is not there", {"DISPLAY=:9876"}, {}, {}},
      // SDL then tries Wayland, whose library complains on standard error.
      {"no DISPLAY nor XDG_RUNTIME_DIR", {}, {"XDG_RUNTIME_DIR"}, {}},
      {"--terminal with no terminal", {}, {}, {"--terminal"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{RAYSWEEP_PATH};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ChildProcess raysweep(arguments, display_environment(c.environment, c.without));
    ASSERT_TRUE(raysweep.started()) << c.name;
    EXPECT_EQ(raysweep.wait_exit(10s), 5) << c.name;
    const std::string output = raysweep.standard_output();
    EXPECT_TRUE(std::regex_match(output, illegal_function_call_line)) << c.name << ": " << output;
    EXPECT_EQ(raysweep.standard_error(), "") << c.name;
  }
}

}  // namespace
}  // namespace tally::e2e

namespace tally::e2e {
namespace {

// From a terminal: the terminal stays a blank text screen while the window
// sweeps, a space typed there ends the program, and the terminal is given
// back blank with the cursor at row 1, column 1.
TEST(RaysweepFromATerminal, SpaceInTheTerminalEndsItAndLeavesItBlank) {
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  PtyTerminal terminal;
  const termios before = terminal.settings();
  terminal.scribble("left over from the shell");
  SpawnOptions options;
  options.extra_environment = {"DISPLAY=" + server.display()};
  terminal.spawn(RAYSWEEP_PATH, options);
  terminal.pump(std::chrono::milliseconds(1500));
  ASSERT_FALSE(terminal.wait_exit(std::chrono::milliseconds(10)).has_value()) << "still sweeping";
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(terminal.row_text(row), std::string(80, ' ')) << "row " << row;
  EXPECT_FALSE(terminal.cursor_visible());
  terminal.type("q\x1b[A");
  EXPECT_FALSE(terminal.wait_exit(std::chrono::milliseconds(300)).has_value())
      << "other keys end nothing";
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(std::chrono::milliseconds(3000)), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_EQ(terminal.cursor_row(), 1);
  EXPECT_EQ(terminal.cursor_column(), 1);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.row_text(1), std::string(80, ' '));
}

// However the window's run ends from outside, the terminal is left as the
// space bar leaves it: blank, the cursor shown at row 1, column 1, its
// settings as before and line wrap on again. The X server going away (killed,
// or the window killed with xkill) ends the program in order, exit status 0,
// as closing the window does; a signal ends it by that signal.
TEST(RaysweepFromATerminal, EndedFromOutsideItGivesTheTerminalBack) {
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  ASSERT_EQ(::access("/usr/bin/xkill", X_OK), 0) << "xkill (x11-utils) is needed";
  const struct {
    const char* name;
    std::function<void(XvfbServer&, PtyTerminal&)> take_away;
    int status;
  } cases[] = {
      {"the X server killed", [](XvfbServer& server, PtyTerminal&) { server.kill(); }, 0},
      {"the window killed with xkill",
       [](XvfbServer& server, PtyTerminal&) {
         const std::string id = raysweep_window_id(server.display());
         ASSERT_FALSE(id.empty()) << "no window to kill";
         ASSERT_TRUE(run_x_client({"/usr/bin/xkill", "-id", id}, server.display()));
       },
       0},
      {"SIGTERM", [](XvfbServer&, PtyTerminal& terminal) { ::kill(terminal.child_pid(), SIGTERM); },
       128 + SIGTERM},
      {"SIGHUP", [](XvfbServer&, PtyTerminal& terminal) { ::kill(terminal.child_pid(), SIGHUP); },
       128 + SIGHUP},
  };
  for (const auto& c : cases) {
    XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    PtyTerminal terminal;
    const termios before = terminal.settings();
    SpawnOptions options;
    options.extra_environment = {"DISPLAY=" + server.display()};
    terminal.spawn(RAYSWEEP_PATH, options);
    // Sweeping in its window, the terminal taken.
    const auto deadline = Clock::now() + 15s;
    while (Clock::now() < deadline && raysweep_window_id(server.display()).empty())
      terminal.pump(100ms);
    ASSERT_FALSE(raysweep_window_id(server.display()).empty()) << c.name << ": no window";
    ASSERT_TRUE(terminal.wait_until([&] { return !terminal.cursor_visible(); })) << c.name;

    c.take_away(server, terminal);
    EXPECT_EQ(terminal.wait_exit(5000ms), c.status) << c.name;
    terminal.pump();
    EXPECT_TRUE(same_settings(terminal.settings(), before)) << c.name;
    EXPECT_TRUE(terminal.cursor_visible()) << c.name;
    EXPECT_EQ(terminal.cursor_row(), 1) << c.name;
    EXPECT_EQ(terminal.cursor_column(), 1) << c.name;
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(terminal.row_text(row), std::string(80, ' ')) << c.name << ", row " << row;
    // With line wrap on, text past the last column goes on in the next row.
    terminal.scribble(std::string(85, 'w'));
    EXPECT_EQ(terminal.row_text(2, 1, 5), "wwwww") << c.name << ": line wrap is still off";
  }
}

}  // namespace
}  // namespace tally::e2e

namespace tally::e2e {
namespace {

bool sweeping_in_window(const std::string& display) {
  const auto window = screenshot_of_window(display);
  if (!window || window->width < 640) return false;
  for (const Pixel& colour : window->pixels)
    if (colour != black && pc_colour_number(colour) > 0) return true;
  return false;
}

// Sends the space bar to the window named raysweep until the program has
// ended (xdotool's own status is no guide: it may fail on one of the
// windows it found after the key went to the other).
bool space_in_window_ends_it(const std::string& display, const std::function<bool()>& ended) {
  for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
    ChildProcess xdotool({"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--name", "^raysweep$", "key",
                   "space"},
                  display_environment({"DISPLAY=" + display}));
    (void)xdotool.wait_exit(5s);
    for (const auto settle = Clock::now() + 500ms; Clock::now() < settle;) {
      if (ended()) return true;
      std::this_thread::sleep_for(20ms);
    }
  }
  return false;
}

// Started from a desktop entry: standard input /dev/null, no terminal.
TEST(RaysweepFromADesktopEntry, RunsInItsWindowUntilTheSpaceBar) {
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  ASSERT_EQ(::access("/usr/bin/xdotool", X_OK), 0) << "xdotool is needed to press keys in the window";
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildProcess raysweep({RAYSWEEP_PATH}, display_environment({"DISPLAY=" + server.display()}),
                        {.stdin_path = "/dev/null"});
  ASSERT_TRUE(raysweep.started());
  bool sweeping = false;
  const auto deadline = Clock::now() + 15s;
  while (!sweeping && Clock::now() < deadline && raysweep.running()) {
    std::this_thread::sleep_for(100ms);
    sweeping = sweeping_in_window(server.display());
  }
  ASSERT_TRUE(raysweep.running()) << "/dev/null ended it: " << raysweep.standard_output();
  ASSERT_TRUE(sweeping) << "no sweep in the window";
  ASSERT_TRUE(space_in_window_ends_it(server.display(), [&] { return !raysweep.running(); }));
  EXPECT_EQ(raysweep.wait_exit(5s), 0);
}

// "raysweep &" from a shell: it sweeps in its window and leaves the
// terminal alone (settings, screen, typed keys) while in the background.
TEST(RaysweepInTheBackground, SweepsInItsWindowAndLeavesTheTerminalAlone) {
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  ASSERT_EQ(::access("/usr/bin/xdotool", X_OK), 0) << "xdotool is needed to press keys in the window";
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  PtyTerminal terminal;
  // A write from the background would stop the program.
  termios stop_on_output = terminal.settings();
  stop_on_output.c_lflag |= TOSTOP;
  terminal.set_settings(stop_on_output);
  const termios before = terminal.settings();
  SpawnOptions options;
  options.as_job = true;
  options.in_background = true;
  options.extra_environment = {"DISPLAY=" + server.display()};
  terminal.spawn(RAYSWEEP_PATH, options);
  bool sweeping = false;
  const auto deadline = Clock::now() + 15s;
  while (!sweeping && Clock::now() < deadline) {
    terminal.pump(100ms);
    sweeping = sweeping_in_window(server.display());
  }
  ASSERT_TRUE(sweeping) << "no sweep in the window";
  EXPECT_EQ(terminal.bytes_received(), 0u) << "wrote to the terminal";
  terminal.type("typed for the shell\r");
  terminal.pump(300ms);
  EXPECT_FALSE(terminal.program_stopped()) << "stopped by job control";
  // The terminal's own echo of the typing, nothing else.
  const std::uint64_t echoed = terminal.bytes_received();
  EXPECT_TRUE(same_settings(terminal.settings(), before)) << "changed the terminal's settings";
  EXPECT_EQ(terminal.unread_input(), "typed for the shell\n") << "read the shell's keys";
  ASSERT_TRUE(space_in_window_ends_it(server.display(), [&] { return terminal.wait_exit(0ms).has_value(); }));
  EXPECT_EQ(terminal.wait_exit(5s), 0);
  EXPECT_EQ(terminal.bytes_received(), echoed) << "wrote to the terminal at the end";
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

// A display that takes the connection and never answers: until it does,
// the terminal is as the shell left it, so Ctrl+C ends the program.
TEST(RaysweepWithADisplayThatNeverAnswers, CtrlCStillEndsIt) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  ::mkdir("/tmp/.X11-unix", 01777);
  std::string path;
  int display_number = 0;
  for (display_number = 600; display_number < 700; ++display_number) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path = "/tmp/.X11-unix/X" + std::to_string(display_number);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::access(path.c_str(), F_OK) == 0) continue;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
  }
  ASSERT_LT(display_number, 700) << "no free display number";
  ASSERT_EQ(::listen(listener, 4), 0);

  PtyTerminal terminal;
  const termios before = terminal.settings();
  SpawnOptions options;
  options.extra_environment = {"DISPLAY=:" + std::to_string(display_number)};
  terminal.spawn(RAYSWEEP_PATH, options);
  terminal.pump(1000ms);
  EXPECT_FALSE(terminal.wait_exit(10ms).has_value()) << "it should still wait for the display";
  EXPECT_TRUE(same_settings(terminal.settings(), before)) << "took the terminal before the display opened";
  terminal.type("\x03");
  EXPECT_EQ(terminal.wait_exit(5s), 128 + SIGINT);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  ::close(listener);
  ::unlink(path.c_str());
}

}  // namespace
}  // namespace tally::e2e

namespace tally::e2e {
namespace {

// The screenshot of a window, as ImageMagick converts xwd's dump to PPM.
std::optional<Picture> screenshot_through_imagemagick(const std::string& display, const std::string& name) {
  const std::string dump = "/tmp/raysweep-sixel-" + std::to_string(::getpid()) + ".xwd";
  ChildProcess xwd({"/usr/bin/xwd", "-silent", "-name", name, "-out", dump}, display_environment({"DISPLAY=" + display}));
  if (xwd.wait_exit(10s) != 0) return std::nullopt;
  ChildProcess convert({"/usr/bin/convert", "xwd:" + dump, "ppm:-"}, display_environment({}));
  std::string ppm;
  for (auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
    ppm = convert.standard_output();
    if (!convert.running()) break;
    std::this_thread::sleep_for(10ms);
  }
  ppm = convert.standard_output();
  ::unlink(dump.c_str());
  // P6, width, height, 255 (with # comments between), one blank, the RGB bytes.
  std::size_t at = 0;
  auto next_field = [&]() -> std::string {
    for (;;) {
      while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
      if (at < ppm.size() && ppm[at] == '#') {
        while (at < ppm.size() && ppm[at] != '\n') ++at;
        continue;
      }
      break;
    }
    const std::size_t begin = at;
    while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    return ppm.substr(begin, at - begin);
  };
  if (next_field() != "P6") return std::nullopt;
  const int width = std::atoi(next_field().c_str());
  const int height = std::atoi(next_field().c_str());
  if (next_field() != "255" || width <= 0 || height <= 0) return std::nullopt;
  const std::size_t start = at + 1;
  if (ppm.size() < start + static_cast<std::size_t>(width * height * 3)) return std::nullopt;
  Picture picture;
  picture.width = width;
  picture.height = height;
  for (std::size_t pixel = start; pixel < start + static_cast<std::size_t>(width * height * 3); pixel += 3)
    picture.pixels.push_back({static_cast<unsigned char>(ppm[pixel]), static_cast<unsigned char>(ppm[pixel + 1]),
                              static_cast<unsigned char>(ppm[pixel + 2])});
  return picture;
}

// A real sixel terminal: xterm as a VT340 under Xvfb, raysweep with no
// desktop of its own inside it.
TEST(RaysweepInXterm, SixelPictureInThePalettesColours) {
  if (::access("/usr/bin/xterm", X_OK) != 0) GTEST_SKIP() << "xterm is not installed (scripts/setup.sh installs it)";
  if (::access(xvfb_path().c_str(), X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  ASSERT_EQ(::access("/usr/bin/convert", X_OK), 0) << "ImageMagick is needed to read the screenshot";
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string title = "raysweep-in-xterm";
  ChildProcess xterm({"/usr/bin/xterm", "-ti", "vt340", "-T", title, "-geometry", "80x25+0+0", "-e", "/usr/bin/env",
               "-u", "DISPLAY", RAYSWEEP_PATH},
              display_environment({"DISPLAY=" + server.display()}));
  ASSERT_TRUE(xterm.started());

  // Wait for a sweep to cover most of the picture.
  // xterm's own borders, in its own colours, are left out.
  constexpr int border = 4;
  std::optional<Picture> shot;
  int painted = 0;
  bool past_first_sweep = false;
  const auto deadline = Clock::now() + 20s;
  while (Clock::now() < deadline && xterm.running()) {
    std::this_thread::sleep_for(200ms);
    shot = screenshot_through_imagemagick(server.display(), title);
    if (!shot) continue;
    painted = 0;
    past_first_sweep = false;
    for (int y = border; y < shot->height - border; ++y)
      for (int x = border; x < shot->width - border; ++x) {
        const int n = pc_colour_number(shot->at(x, y), sixel_colour_tolerance);
        if (n > 0) ++painted;
        // The first cycle's sweeps 2 to 4: green, cyan, red.
        if (n >= 2 && n <= 4) past_first_sweep = true;
      }
    // From the second sweep on, the first has covered the whole picture.
    if (past_first_sweep) break;
  }
  ASSERT_TRUE(shot.has_value()) << "no screenshot of xterm";
  ASSERT_TRUE(past_first_sweep) << "the second sweep never showed";
  // The picture takes most of the window (all but xterm's borders and the
  // last text row, which a sixel image must not reach).
  EXPECT_GT(painted, static_cast<int>(shot->pixels.size()) * 7 / 10) << "the picture is too small";

  // Inside xterm's borders (a few pixels) everything is black or the sweeps' colours,
  // at most two of them besides black, and the painted part is 4:3.
  std::set<int> colours;
  int strange = 0;
  int left = shot->width, right = -1, top = shot->height, bottom = -1;
  for (int y = border; y < shot->height - border; ++y)
    for (int x = border; x < shot->width - border; ++x) {
      const int n = pc_colour_number(shot->at(x, y), sixel_colour_tolerance);
      if (n < 0) {
        ++strange;
        continue;
      }
      if (n == 0) continue;
      colours.insert(n);
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  EXPECT_EQ(strange, 0) << "pixels not in the palette's colours";
  EXPECT_GE(colours.size(), 1u);
  EXPECT_LE(colours.size(), 2u);
  const double aspect = static_cast<double>(right - left + 1) / (bottom - top + 1);
  EXPECT_NEAR(aspect, 4.0 / 3.0, 0.05) << "the picture is not 4:3";

  // xterm takes no synthetic key events: focus it, then type as a keyboard
  // does, until raysweep (and xterm with it) has ended.
  for (const auto until = Clock::now() + 10s; Clock::now() < until && xterm.running();) {
    ChildProcess focus({"/usr/bin/xdotool", "search", "--sync", "--name", title, "windowfocus", "--sync"},
                display_environment({"DISPLAY=" + server.display()}));
    (void)focus.wait_exit(5s);
    ChildProcess space({"/usr/bin/xdotool", "key", "space"}, display_environment({"DISPLAY=" + server.display()}));
    (void)space.wait_exit(5s);
    for (const auto settle = Clock::now() + 500ms; Clock::now() < settle && xterm.running();)
      std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(xterm.wait_exit(10s), 0) << "the space bar did not end raysweep (and xterm with it)";
}

}  // namespace
}  // namespace tally::e2e
