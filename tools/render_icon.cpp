// Writes raysweep's icon (graphics/raysweep_icon.h) at one size as a PNG.
//   render_icon SIZE FILE.png
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "graphics/raysweep_icon.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the most significant byte first, the order PNG requires: 0x00000102 becomes 00 00 01 02.
void put32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the checksum covers type and data but not the length;
// start marks where that range begins. An empty chunk such as IEND still gets a checksum over its
// four type bytes.
void put_chunk(Bytes& out, const char* type, const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The image data as one zlib stream at the best compression: the icon's
// flat colours come down to a few hundred bytes.
Bytes zlib_compressed(const Bytes& raw) {
  // Goes in as the buffer's capacity, a worst-case bound, and comes back from compress2 as the
  // size really used, to which the buffer is then cut.
  uLongf length = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(length);
  if (compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(length);
  return out;
}

// Expects rgba to hold size * size * 4 bytes, row by row from the top; the slices below rely on
// it.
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
    // PNG wants a filter byte before each row, so size 16 makes 16 * (1 + 64) = 1040 raw bytes.
    raw.push_back(0);  // no filter
    const auto row = rgba.begin() + static_cast<long>(row_bytes * static_cast<std::size_t>(y));
    raw.insert(raw.end(), row, row + static_cast<long>(row_bytes));
  }
  put_chunk(out, "IDAT", zlib_compressed(raw));
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_icon SIZE FILE.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  // Text that is no number becomes 0 in atoi and is turned away here too.
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "render_icon: SIZE from 16 to 1024\n");
    return 2;
  }
  const Bytes png = png_rgba(size, tally::raysweep_icon_rgba(size));
  std::FILE* file = std::fopen(argv[2], "wb");
  // The file is closed within the condition because buffered bytes may reach the disk only then,
  // so a failed close counts as a failed write.
  if (file == nullptr || std::fwrite(png.data(), 1, png.size(), file) != png.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
