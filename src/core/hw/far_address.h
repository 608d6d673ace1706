#pragma once

#include <stdint.h>

namespace hw {

// A real-mode address: linear = segment * 16 + offset. Offset arithmetic is
// 16-bit and wraps within the segment.
struct FarAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

constexpr FarAddress offsetBy(FarAddress address, uint16_t delta) {
    return FarAddress{address.segment, static_cast<uint16_t>(address.offset + delta)};
}

}  // namespace hw
