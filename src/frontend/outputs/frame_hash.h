#pragma once

#include <cstdint>
#include <string>

#include "pc/vga/frame.h"

namespace frontend {

// A 64-bit hash (XXH3) of the RGBA pixels a frame shows: the first
// frame.width of each line, not the border stored past them.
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
