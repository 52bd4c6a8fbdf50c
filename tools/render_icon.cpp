// Draws raysweep's icon: one frame of the wipes, taken from the graphics
// screen model as the wipe loop leaves it mid-sweep, scaled to the picture's
// 4:3 shape inside a dark bezel on a transparent square, written as a PNG.
//   render_icon SIZE FILE.png
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/graphics_screen.h"
#include "display/wipe_loop.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The frame: the third cycle's light green sweep halfway across its light
// blue one, so that the icon shows a wipe in motion.
constexpr int frame_sweep = 2;
constexpr std::int16_t frame_colour = 10;
constexpr float frame_position = 352;

tally::GraphicsScreen wipes_frame() {
  tally::GraphicsScreen screen;
  screen.open();
  tally::WipeLoop loop;
  for (;;) {
    const tally::LineDrawn line = loop.draw_next_line(screen);
    if (line.sweep == frame_sweep && line.colour == frame_colour &&
        line.sweep_position >= frame_position)
      return screen;
  }
}

std::uint32_t crc32(const Bytes& bytes, std::size_t first) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = first; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(Bytes& out, const char* type, const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out, start));
}

// A zlib stream of stored (uncompressed) blocks: small icons need no more,
// and the program needs no compression library.
Bytes zlib_stored(const Bytes& raw) {
  Bytes out{0x78, 0x01};
  std::size_t done = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - done, 65535);
    const bool last = done + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<long>(done),
               raw.begin() + static_cast<long>(done + length));
    done += length;
  } while (done < raw.size());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

Bytes png_rgba(int size, const Bytes& rgba) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put32(header, static_cast<std::uint32_t>(size));
  put32(header, static_cast<std::uint32_t>(size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, no interlace
  put_chunk(out, "IHDR", header);
  Bytes raw;
  const std::size_t row_bytes = static_cast<std::size_t>(size) * 4;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // no filter
    const auto row = rgba.begin() + static_cast<long>(row_bytes * static_cast<std::size_t>(y));
    raw.insert(raw.end(), row, row + static_cast<long>(row_bytes));
  }
  put_chunk(out, "IDAT", zlib_stored(raw));
  put_chunk(out, "IEND", {});
  return out;
}

// The icon: the 640 x 200 frame shown 4:3, each icon pixel the average of
// the screen pixels it covers, inside a bezel, on transparency.
Bytes draw_icon(int size, const tally::GraphicsScreen& screen) {
  Bytes rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  const int bezel = std::max(1, size / 32);
  const int width = size;
  const int height = size * 3 / 4;
  const int top = (size - height) / 2;
  constexpr int samples = 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at =
          (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4;
      const bool on_bezel = x < bezel || y < bezel || x >= width - bezel || y >= height - bezel;
      if (on_bezel) {
        rgba[at] = rgba[at + 1] = rgba[at + 2] = 0x30;
        rgba[at + 3] = 0xFF;
        continue;
      }
      int sum[3] = {0, 0, 0};
      const int inner_width = width - 2 * bezel;
      const int inner_height = height - 2 * bezel;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const int px = ((x - bezel) * samples + sx) * tally::graphics_width / (inner_width * samples);
          const int py = ((y - bezel) * samples + sy) * tally::graphics_height / (inner_height * samples);
          const tally::Rgb colour = tally::graphics_palette[static_cast<std::size_t>(screen.pixel(px, py))];
          sum[0] += colour.red;
          sum[1] += colour.green;
          sum[2] += colour.blue;
        }
      }
      for (int channel = 0; channel < 3; ++channel)
        rgba[at + static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(sum[channel] / (samples * samples));
      rgba[at + 3] = 0xFF;
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_icon SIZE FILE.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "render_icon: SIZE from 16 to 1024\n");
    return 2;
  }
  const Bytes png = png_rgba(size, draw_icon(size, wipes_frame()));
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr || std::fwrite(png.data(), 1, png.size(), file) != png.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
