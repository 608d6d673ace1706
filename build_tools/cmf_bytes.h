#pragma once

// The byte-level pieces of writing a CMF file, shared by the score compiler
// and the MIDI converter: header words, MIDI-style delta times, and a music
// block with running status.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace assets {

// A variable-length quantity, seven bits a byte, most significant first.
inline void appendVariableLength(std::vector<uint8_t>& bytes, uint64_t value) {
    uint8_t groups[10] = {};
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 10);
    for (int i = count - 1; i >= 0; --i) {
        bytes.push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    }
}

// A little-endian 16-bit word at a byte offset.
inline void putWord(std::vector<uint8_t>& bytes, size_t offset, uint64_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Appends events in time order: each its delta time, its status byte only
// when it differs from the one before (running status), its data.
class CmfMusicWriter {
public:
    explicit CmfMusicWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    void event(uint64_t tick, uint8_t status, uint8_t data1, std::optional<uint8_t> data2) {
        appendVariableLength(bytes_, tick - lastTick_);
        lastTick_ = tick;
        if (status != runningStatus_) {
            bytes_.push_back(status);
            runningStatus_ = status;
        }
        bytes_.push_back(data1);
        if (data2) {
            bytes_.push_back(*data2);
        }
    }
    // The end of track at the given tick (never before the last event).
    void endOfTrack(uint64_t tick) {
        appendVariableLength(bytes_, (tick > lastTick_ ? tick : lastTick_) - lastTick_);
        bytes_.insert(bytes_.end(), {0xFF, 0x2F, 0x00});
    }
    uint64_t lastTick() const { return lastTick_; }

private:
    std::vector<uint8_t>& bytes_;
    uint64_t lastTick_ = 0;
    uint8_t runningStatus_ = 0;
};

}  // namespace assets
