/*
 * Turns a terminal's profile into the look handed to the presenter. Colours, monochrome and blanks
 * come straight from the profile; a glyph table is built only when the codeset is not read as
 * UTF-8, with an iconv converter that lives just for that step.
 */
#include "terminal/terminal_look.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace tally {

namespace {

// The codeset's bytes for one Unicode character, empty where it has none.
class CodesetEncoder {
 public:
  explicit CodesetEncoder(const std::string& codeset)
      : converter_(::iconv_open(codeset.c_str(), "UTF-32LE")) {}
  ~CodesetEncoder() {
    if (usable()) ::iconv_close(converter_);
  }
  // A copy would close the same converter twice.
  CodesetEncoder(const CodesetEncoder&) = delete;
  CodesetEncoder& operator=(const CodesetEncoder&) = delete;

  // iconv_open reports failure as -1, not null.
  bool usable() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  std::string encode(char32_t code_point) {
    if (!usable()) return {};
    char in[4];
    // Lowest byte first, to match UTF-32LE on any host: U+20AC becomes AC 20 00 00.
    for (int byte = 0; byte < 4; ++byte)
      in[byte] = static_cast<char>((code_point >> (8 * byte)) & 0xFF);
    char out[16];
    char* in_at = in;
    std::size_t in_left = sizeof in;
    char* out_at = out;
    std::size_t out_left = sizeof out;
    ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    const std::size_t converted = ::iconv(converter_, &in_at, &in_left, &out_at, &out_left);
    // Not representable, or only by a substitute the converter chose.
    if (converted != 0 || in_left != 0) return {};
    // In a codeset with shift states this appends the return to the initial state, so each
    // character's bytes stand on their own.
    std::size_t flushed = ::iconv(converter_, nullptr, nullptr, &out_at, &out_left);
    if (flushed == static_cast<std::size_t>(-1)) return {};
    return std::string(out, static_cast<std::size_t>(out_at - out));
  }

 private:
  iconv_t converter_;
};

}  // namespace

bool shows_monochrome(const TerminalProfile& profile) {
  return profile.terminfo.entry_found && profile.terminfo.colours < 8 &&
         profile.colour_depth != ColourDepth::true_colour;
}

bool codeset_reads_utf8(std::string_view codeset) {
  return codeset.empty() || codeset == "UTF-8" || codeset == "utf8" ||
         codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
}

TerminalLook terminal_look(const TerminalProfile& profile) {
  TerminalLook look;
  look.colours = profile.colour_depth;
  look.monochrome = shows_monochrome(profile);
  look.blanks = profile.terminfo.background_colour_erase ? BlankCells::erased
                                                          : BlankCells::written_as_spaces;
  // Otherwise the glyphs keep their default.
  if (!codeset_reads_utf8(profile.codeset)) {
    // If iconv does not know the codeset, encode returns empty for every character. The callback
    // below holds this local by reference, so it must not be called after the block ends.
    CodesetEncoder encoder(profile.codeset);
    look.glyphs = CellGlyphs::for_codeset(
        [&encoder](char32_t code_point) { return encoder.encode(code_point); },
        profile.terminfo.line_drawing_characters,
        // Made reachable each time it is switched on: whoever has the
        // terminal between frames may have changed what SO reaches.
        profile.terminfo.line_drawing_enable + profile.terminfo.line_drawing_on,
        profile.terminfo.line_drawing_off);
  }
  return look;
}

}  // namespace tally
