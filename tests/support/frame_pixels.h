#pragma once

// A frame's pixels as colours, and the adapter's indexed registers written
// as a program writes them: for the tests of the display.

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "pc/machine.h"
#include "pc/vga/frame.h"

namespace testing_support {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline void PrintTo(const Rgb& colour, std::ostream* out) {
    *out << "(" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue} << ")";
}

// A frame pixel from its bytes in memory order (R, G, B, A).
inline Rgb pixelAt(const uint32_t* pixels, int x, int y) {
    uint8_t bytes[4] = {};
    std::memcpy(bytes, &pixels[static_cast<std::size_t>(y) * pc::vga::kFrameWidth + static_cast<std::size_t>(x)],
                sizeof bytes);
    return Rgb{bytes[0], bytes[1], bytes[2]};
}
inline Rgb pixelAt(const std::vector<uint32_t>& pixels, int x, int y) { return pixelAt(pixels.data(), x, y); }

// A CRT controller register, through its index and data ports.
inline void writeCrtc(pc::Machine& machine, uint8_t index, uint8_t value) {
    machine.writePort(0x3D4, index);
    machine.writePort(0x3D5, value);
}

}  // namespace testing_support
