#pragma once

#include <cstdint>
#include <string>

#include "pc/vga/frame.h"

namespace frontend {

// A 64-bit hash (XXH3) of a frame's RGBA pixels.
uint64_t hashFrame(const pc::vga::Frame& frame);
std::string hashToHex(uint64_t hash);

// Hashes each frame once: a frame marked unchanged has its predecessor's hash.
class FrameHasher {
public:
    uint64_t hash(const pc::vga::Frame& frame);

private:
    uint64_t lastHash_ = 0;
    bool haveHash_ = false;
};

}  // namespace frontend
