#pragma once

// The colours of one GIF colour table, each RGBA colour (alpha always
// 0xFF) given the index it is first added at, looked up in a few steps:
// a frame's rectangle is mapped colour by colour, every pixel of it.

#include <array>
#include <cstdint>
#include <vector>

namespace frontend {

class GifColours {
public:
    // A GIF colour table holds at most 256 entries.
    static constexpr int kMostColours = 256;

    void clear();
    // The colour's index, adding it when new; -1 when it is new and the
    // table is full.
    int add(uint32_t rgba);
    // The colour's index, or -1 when it is not in the table.
    int find(uint32_t rgba) const;
    // The index of the colour nearest `rgba` (squared distance in RGB),
    // for a picture of more colours than a table holds.
    int nearest(uint32_t rgba) const;
    const std::vector<uint32_t>& colours() const { return colours_; }

private:
    // Four times the most colours, so a probe ends within a few slots. A
    // colour is never 0 (its alpha is 0xFF), so 0 marks an empty slot.
    static constexpr uint32_t kSlots = 1024;
    static uint32_t slotOf(uint32_t rgba) { return (rgba * 0x9E3779B1u) >> 22; }

    std::array<uint32_t, kSlots> keys_{};
    std::array<uint8_t, kSlots> indices_{};
    std::vector<uint32_t> colours_;
};

}  // namespace frontend
