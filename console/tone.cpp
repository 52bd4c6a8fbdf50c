#include "console/tone.h"
namespace tally {
// Temporary until the audio lands: the bell.
TonePlayer::TonePlayer(std::function<void()> bell) : bell_(std::move(bell)) {}
TonePlayer::~TonePlayer() = default;
void TonePlayer::play(int, double) { bell_(); }
}
