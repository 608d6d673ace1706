/*
 * Byte accesses wrap their address at 1 MiB, then go to the first mapped window that covers it, or
 * else to a flat RAM array. Words are built from byte accesses, so one may straddle a window's
 * edge. Only a write that lands in RAM can reach the video hook, which runs before the byte
 * changes. Windows hold bare pointers, so the host bytes must stay alive until clearWindows drops
 * them.
 */
#include "pc/memory.h"

#include <algorithm>
#include <cassert>

namespace pc {

Memory::Memory() : ram_(kAddressSpaceBytes, 0) {}

const Memory::Window* Memory::windowAt(uint32_t linear) const {
    if (windows_.empty()) {
        return nullptr;
    }
    // One unsigned comparison checks both ends: an address just below the window's start gives an
    // offset near 1 MiB, which fails like one past its end.
    for (const Window& window : windows_) {
        // A window may run past 1 MiB and wrap to the bottom, as real-mode
        // addresses do.
        if (offsetInWindow(window, linear) < window.size) {
            return &window;
        }
    }
    return nullptr;
}

uint8_t Memory::read8(uint32_t linear) const {
    linear %= kAddressSpaceBytes;
    if (const Window* window = windowAt(linear)) {
        return window->host[offsetInWindow(*window, linear)];
    }
    return ram_[linear];
}

void Memory::write8(uint32_t linear, uint8_t value) {
    linear %= kAddressSpaceBytes;
    if (const Window* window = windowAt(linear)) {
        window->host[offsetInWindow(*window, linear)] = value;
        return;
    }
    if (linear >= kVideoMemoryStart && linear < kVideoMemoryEnd && videoWriteHook_) {
        videoWriteHook_();
    }
    ram_[linear] = value;
}

uint16_t Memory::read16(uint32_t linear) const {
    return static_cast<uint16_t>(read8(linear) | (read8(linear + 1) << 8));
}

void Memory::write16(uint32_t linear, uint16_t value) {
    write8(linear, static_cast<uint8_t>(value & 0xFF));
    write8(linear + 1, static_cast<uint8_t>(value >> 8));
}

void Memory::fill16(uint32_t linear, uint16_t value, uint32_t count) {
    linear %= kAddressSpaceBytes;
    const uint32_t bytes = count * 2;
    // A window is met if it starts within the fill or the fill starts inside it. For 0x20 bytes
    // from 0x1000, a window at 0x1010 is 0x10 away, so the fill goes word by word.
    const bool crossesWindow = std::any_of(windows_.begin(), windows_.end(), [&](const Window& window) {
        return (window.linearStart + kAddressSpaceBytes - linear) % kAddressSpaceBytes < bytes ||
               offsetInWindow(window, linear) < window.size;
    });
    // A fill that wraps past 1 MiB also goes by words, since the plain loop would index beyond
    // ram_.
    if (crossesWindow || linear + bytes > kAddressSpaceBytes) {
        for (uint32_t i = 0; i < count; ++i) {
            write16(linear + i * 2, value);
        }
        return;
    }
    // Plain RAM: the video hook needs telling once, before the first byte.
    if (linear < kVideoMemoryEnd && linear + bytes > kVideoMemoryStart && videoWriteHook_) {
        videoWriteHook_();
    }
    for (uint32_t i = 0; i < bytes; i += 2) {
        ram_[linear + i] = static_cast<uint8_t>(value & 0xFF);
        ram_[linear + i + 1] = static_cast<uint8_t>(value >> 8);
    }
}

void Memory::readFarBlock(hw::FarAddress address, std::span<uint8_t> destination) const {
    for (std::size_t i = 0; i < destination.size(); ++i) {
        destination[i] = readFar(hw::offsetBy(address, static_cast<uint16_t>(i)));
    }
}

void Memory::mapWindow(uint16_t segment, uint16_t offset, std::span<uint8_t> hostBytes) {
    const uint32_t start = linearAddress(hw::FarAddress{segment, offset});
    const auto size = static_cast<uint32_t>(hostBytes.size());
    // A window must end within its segment: at offset 0x9500 at most 0x6B00 bytes fit.
    assert(size <= 0x10000u - offset);
    windows_.push_back(Window{start, size, hostBytes.data()});
}

void Memory::clearWindows() {
    windows_.clear();
}

}  // namespace pc
