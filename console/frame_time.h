// The pace of animations on a screen someone watches: one refresh of a
// 60 Hz display, the refresh almost every display has. The text screen's
// title frames and raysweep's pictures alike are shown at most this often.
#pragma once

#include <chrono>

namespace tally {

// In nanoseconds before the division: a second divided in whole seconds
// would be none at all.
inline constexpr std::chrono::steady_clock::duration display_refresh_interval =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::nanoseconds(std::chrono::seconds(1)) / 60);

}  // namespace tally
