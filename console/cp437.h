#pragma once
#include <string_view>
namespace tally { std::string_view cp437_to_utf8(unsigned char code); }
