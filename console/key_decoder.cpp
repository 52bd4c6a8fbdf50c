#include "console/key_decoder.h"

namespace tally {

// Placeholder until the full table lands: bytes pass through as keys.
void KeyDecoder::feed(std::string_view bytes, std::deque<Text>& keys) {
  for (const char byte : bytes) keys.push_back(Text(1, byte));
}

void KeyDecoder::flush(std::deque<Text>& keys) {
  if (pending_ == "\x1b") keys.push_back(pending_);
  pending_.clear();
}

}  // namespace tally
