#include "frontend/outputs/frame_hash.h"

// The streaming state's layout, so it can live on the stack.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <cstddef>
#include <cstdio>

namespace frontend {

uint64_t hashFrame(const pc::vga::Frame& frame) {
    const std::size_t shownBytes = sizeof(uint32_t) * static_cast<std::size_t>(frame.width);
    if (frame.width == pc::vga::kFrameWidth) {
        // Whole lines lie end to end: one pass, as every trace was made.
        return XXH3_64bits(frame.rgba(), shownBytes * pc::vga::kFrameHeight);
    }
    // XXH3's streaming form hashes the lines' shown parts as if they lay
    // end to end, so a frame's hash depends only on what it shows.
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    for (int line = 0; line < pc::vga::kFrameHeight; ++line) {
        XXH3_64bits_update(&state, frame.rgba() + static_cast<std::size_t>(line) * pc::vga::kFrameWidth, shownBytes);
    }
    return XXH3_64bits_digest(&state);
}

std::string hashToHex(uint64_t hash) {
    // Sixteen digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

uint64_t FrameHasher::hash(const pc::vga::Frame& frame) {
    if (frame.changed || !haveHash_) {
        lastHash_ = hashFrame(frame);
        haveHash_ = true;
    }
    return lastHash_;
}

}  // namespace frontend
