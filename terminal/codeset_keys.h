// How the keys of a locale whose codeset is neither UTF-8 nor ASCII come
// in: a single-byte codeset (ISO-8859-1, ISO-8859-15, KOI8-R...) types its
// characters as one byte each, which the input is given as a table.
// Codesets of several bytes a character (EUC-JP, GB18030, Big5) are not
// read: their keys are taken as UTF-8, as before.
#pragma once

#include <optional>
#include <string_view>

#include "vt/input_parser.h"

namespace tally {

// The characters of the codeset's bytes 0xA0 to 0xFF, by iconv; nothing
// for UTF-8, C/POSIX's ASCII and unknown codesets (codeset_reads_utf8), a
// codeset iconv does not know, or one where such a byte begins a longer
// character.
std::optional<SingleByteCharacters> single_byte_characters(std::string_view codeset);

}  // namespace tally
