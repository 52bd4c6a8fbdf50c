// The bytes the programs write, the same on every host whatever its byte
// order: a kitty image's pixels (red, green, blue, in that order), the
// colours sixel defines, the icon's RGBA pixels, CP437's UTF-8 and the
// x87's memory layout. Each expected byte comes from the format itself, so
// that an encoder writing a pixel as a host-order integer fails here on a
// big-endian machine (s390x, scripts/cross.sh) even where it passes on a
// little-endian one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "graphics/raysweep_icon.h"
#include "picture/kitty_encoder.h"
#include "picture/sixel_encoder.h"
#include "tests/support/x87_fields.h"

namespace tally {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes base64_decoded(std::string_view text) {
  Bytes out;
  unsigned value = 0;
  int bits = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= 'A' && c <= 'Z') digit = c - 'A';
    if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
    if (c >= '0' && c <= '9') digit = c - '0' + 52;
    if (c == '+') digit = 62;
    if (c == '/') digit = 63;
    if (digit < 0) continue;  // padding
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>(value >> bits));
    }
  }
  return out;
}

// The pixel data of the kitty images in out: every chunk's payload joined,
// base64 undone, inflated (the images say o=z).
Bytes kitty_pixels(const std::string& out, std::size_t expected_size) {
  std::string payload;
  for (std::size_t at = out.find(kitty::graphics_start); at != std::string::npos;
       at = out.find(kitty::graphics_start, at + 1)) {
    const std::size_t data = out.find(';', at);
    const std::size_t end = out.find("\x1b\\", at);
    if (data != std::string::npos && data < end) payload += out.substr(data + 1, end - data - 1);
  }
  const Bytes packed = base64_decoded(payload);
  Bytes pixels(expected_size + 16);
  uLongf length = static_cast<uLongf>(pixels.size());
  if (uncompress(pixels.data(), &length, packed.data(), static_cast<uLong>(packed.size())) != Z_OK) return {};
  pixels.resize(length);
  return pixels;
}

TEST(ByteOrder, KittyPixelsAreRedGreenBlueBytes) {
  // Blue, red, yellow, white over green, black, light blue, light red.
  const std::vector<std::vector<std::uint8_t>> rows = {{1, 4, 14, 15}, {2, 0, 9, 12}};
  std::string out;
  kitty::Deflater deflater;
  kitty::append_image(out, 4, 2, {}, 1, [&](int y, std::uint8_t* row) {
    for (std::size_t x = 0; x < 4; ++x) row[x] = rows[static_cast<std::size_t>(y)][x];
  }, deflater);
  EXPECT_NE(out.find("f=24"), std::string::npos) << "24-bit pixels, three bytes each";
  const Bytes expected = {0x00, 0x00, 0xAA, 0xAA, 0x00, 0x00, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF,
                          0x00, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55, 0xFF, 0xFF, 0x55, 0x55};
  EXPECT_EQ(kitty_pixels(out, expected.size()), expected);
}

TEST(ByteOrder, SixelDefinesEachColourAsRedGreenBluePercentages) {
  const std::string image = sixel_image({1, 4, 14, 6}, 4, 1);
  // #register;2;red;green;blue, each 0-100.
  for (const char* definition : {"#1;2;0;0;67", "#4;2;67;0;0", "#14;2;100;100;33", "#6;2;67;33;0"})
    EXPECT_NE(image.find(definition), std::string::npos) << definition << " in " << image;
}

TEST(ByteOrder, IconPixelsAreRedGreenBlueAlphaBytes) {
  constexpr int size = 48;
  const std::vector<std::uint8_t> icon = raysweep_icon_rgba(size);
  ASSERT_EQ(icon.size(), std::size_t{size} * size * 4);
  const auto pixel = [&](int x, int y) { return &icon[(static_cast<std::size_t>(y) * size + x) * 4]; };
  // The square's corner is transparent; the picture in the middle opaque,
  // in one of the sixteen PC colours, its red byte first.
  EXPECT_EQ(pixel(0, 0)[3], 0);
  const std::uint8_t* middle = pixel(size / 2, size / 2);
  EXPECT_EQ(middle[3], 255);
  const Bytes levels = {0x00, 0x55, 0xAA, 0xFF};
  for (int channel = 0; channel < 3; ++channel)
    EXPECT_NE(std::find(levels.begin(), levels.end(), middle[channel]), levels.end()) << channel;
}

TEST(ByteOrder, Cp437AsUtf8) {
  EXPECT_EQ(cp437_to_utf8(0x01), "\xE2\x98\xBA");  // U+263A white smiling face
  EXPECT_EQ(cp437_to_utf8(0xDB), "\xE2\x96\x88");  // U+2588 full block
  EXPECT_EQ(cp437_to_utf8(0xE1), "\xC3\x9F");      // U+00DF sharp s
  EXPECT_EQ(cp437_to_utf8('A'), "A");
  EXPECT_EQ(unicode_to_cp437(U'\u2591'), 0xB0);    // light shade
  EXPECT_EQ(unicode_to_cp437(U'\u00E9'), 0x82);    // e acute
}

TEST(ByteOrder, X87FieldsInTheX87sMemoryLayout) {
  // 1.0: significand 8000000000000000, exponent 3FFF; -2^-16382 x 1.5 and a
  // significand whose every byte differs.
  const struct {
    X87Fields fields;
    X87Bytes bytes;
  } cases[] = {
      {{false, 0x3FFF, 0x8000000000000000u}, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {{true, 0x0001, 0xC000000000000000u}, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x01, 0x80}},
      {{false, 0x1234, 0x8877665544332211u}, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x34, 0x12}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(x87_bytes_of(c.fields), c.bytes);
    EXPECT_EQ(x87_fields_of(c.bytes), c.fields);
  }
}

}  // namespace
}  // namespace tally
