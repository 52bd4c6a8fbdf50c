// What a terminal without background-colour erase (no bce in its terminfo
// entry: GNU screen, tmux, kitty) makes of erases: ECH, EL and ED leave the
// cells in the terminal's own background, whatever the pen's. Put in front
// of libvterm, which erases in the pen's background, this turns it into
// such a terminal: each erase is sent with the default background and the
// pen's background set again after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tally::e2e {

class WithoutBackgroundErase {
 public:
  // The bytes as such a terminal would take them. Feed whole outputs: a
  // sequence split between two calls is passed on untouched.
  std::string filter(std::string_view bytes) {
    std::string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t csi = bytes.find("\x1b[", at);
      if (csi == std::string_view::npos) {
        out.append(bytes.substr(at));
        break;
      }
      out.append(bytes.substr(at, csi - at));
      std::size_t end = csi + 2;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
             static_cast<unsigned char>(bytes[end]) <= 0x3F)
        ++end;
      if (end >= bytes.size()) {
        out.append(bytes.substr(csi));
        break;
      }
      const std::string_view parameters = bytes.substr(csi + 2, end - csi - 2);
      const char final_byte = bytes[end];
      const std::string_view sequence = bytes.substr(csi, end + 1 - csi);
      if (final_byte == 'm') {
        note_sgr(parameters);
        out.append(sequence);
      } else if ((final_byte == 'X' || final_byte == 'K' || final_byte == 'J') &&
                 !background_.empty()) {
        out += "\x1b[49m";
        out.append(sequence);
        out += "\x1b[" + background_ + "m";
      } else {
        out.append(sequence);
      }
      at = end + 1;
    }
    return out;
  }

 private:
  // The pen's background from an SGR's parameters; empty for the default.
  void note_sgr(std::string_view parameters) {
    std::vector<std::string> fields;
    std::string field;
    for (const char byte : parameters) {
      if (byte == ';') {
        fields.push_back(field);
        field.clear();
      } else {
        field += byte;
      }
    }
    fields.push_back(field);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int value = fields[i].empty() ? 0 : std::stoi(fields[i]);
      if (value == 0 || value == 49) {
        background_.clear();
      } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
        background_ = fields[i];
      } else if ((value == 38 || value == 48) && i + 1 < fields.size()) {
        // 38;2;r;g;b or 38;5;n (and the same for 48).
        const std::size_t take = fields[i + 1] == "2" ? 4 : 2;
        if (value == 48) {
          background_ = "48";
          for (std::size_t j = i + 1; j <= i + take && j < fields.size(); ++j)
            background_ += ";" + fields[j];
        }
        i += take;
      }
    }
  }

  std::string background_;
};

}  // namespace tally::e2e
