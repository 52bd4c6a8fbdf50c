#include "console/cp437.h"
namespace tally {
// Temporary until the full table lands.
std::string_view cp437_to_utf8(unsigned char code) {
  static char ascii[256][2];
  ascii[code][0] = (code >= 32 && code < 127) ? static_cast<char>(code) : '?';
  return std::string_view(ascii[code], 1);
}
}
