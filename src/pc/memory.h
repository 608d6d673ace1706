#pragma once

// The real-mode address space: 1 MiB, addressed as segment * 16 + offset
// (wrapping at 1 MiB, as with the A20 line off). The program's data segment is
// a window onto the program's own objects in host memory (its presentation
// block and its global state), so what the program hands out by far address is
// read and written in place.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/hw/far_address.h"

namespace pc {

constexpr uint32_t kAddressSpaceBytes = 0x100000;
constexpr uint32_t kVideoMemoryStart = 0xA0000;
constexpr uint32_t kVideoMemoryEnd = 0xC0000;
constexpr uint32_t kTextMemoryStart = 0xB8000;
constexpr uint32_t kTextMemoryBytes = 0x8000;

constexpr uint32_t linearAddress(hw::FarAddress address) {
    return (static_cast<uint32_t>(address.segment) * 16 + address.offset) % kAddressSpaceBytes;
}

class Memory {
public:
    Memory();

    uint8_t read8(uint32_t linear) const;
    void write8(uint32_t linear, uint8_t value);
    uint16_t read16(uint32_t linear) const;
    void write16(uint32_t linear, uint16_t value);
    // `count` copies of a little-endian word from `linear` on, as that many
    // write16 calls would store them.
    void fill16(uint32_t linear, uint16_t value, uint32_t count);
    uint8_t readFar(hw::FarAddress address) const { return read8(linearAddress(address)); }
    // Reads count bytes from a far address, the offset wrapping within its
    // segment, as a real-mode string instruction would.
    void readFarBlock(hw::FarAddress address, std::span<uint8_t> destination) const;

    // Maps host bytes over [segment:offset, +size) of one segment. Reads and
    // writes there reach the host bytes. Windows must not overlap.
    void mapWindow(uint16_t segment, uint16_t offset, std::span<uint8_t> hostBytes);
    void clearWindows();

    // Called before any write into video memory (0xA0000-0xBFFFF), so the
    // display can catch up with what it showed until then.
    void setVideoWriteHook(std::function<void()> hook) { videoWriteHook_ = std::move(hook); }

    // Direct access to plain RAM (not windows), for devices.
    uint8_t* ram() { return ram_.data(); }
    const uint8_t* ram() const { return ram_.data(); }

private:
    struct Window {
        uint32_t linearStart = 0;
        uint32_t size = 0;
        uint8_t* host = nullptr;
    };
    const Window* windowAt(uint32_t linear) const;
    static uint32_t offsetInWindow(const Window& window, uint32_t linear) {
        return (linear + kAddressSpaceBytes - window.linearStart) % kAddressSpaceBytes;
    }

    std::vector<uint8_t> ram_;
    std::vector<Window> windows_;
    std::function<void()> videoWriteHook_;
};

}  // namespace pc
