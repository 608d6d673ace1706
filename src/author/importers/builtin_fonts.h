#pragma once

// The code page 437 fonts the tool carries beside the VGA's 8x16 (which the
// player's BIOS has): 8 lines, for art drawn at 80x50 (and the EGA's
// 80x43), and 14 lines, the EGA's, at 80x28. Made at build time from
// Debian's console fonts (build_tools/generated_assets.cmake).

#include <cstdint>
#include <span>

namespace author {

extern const uint8_t kFont8x8[256 * 8];
extern const uint8_t kFont8x14[256 * 14];

// The built-in font of `height` lines (8 or 14); empty for any other.
inline std::span<const uint8_t> builtinFont(uint8_t height) {
    if (height == 8) {
        return kFont8x8;
    }
    if (height == 14) {
        return kFont8x14;
    }
    return {};
}

}  // namespace author
