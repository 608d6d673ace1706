/*
 * Hashes a frame's pixels and prints hashes as hex, hashing again only when a frame is marked
 * changed or none has been hashed yet.
 */
#include "frontend/outputs/frame_hash.h"

#include <xxhash.h>

#include <cstdio>

namespace frontend {

uint64_t hashFrame(const pc::vga::Frame& frame) {
    return XXH3_64bits(frame.rgba(), sizeof(uint32_t) * pc::vga::kFrameWidth * pc::vga::kFrameHeight);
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
