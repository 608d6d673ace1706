#pragma once

// What the screen effects' tests look at on the emulated PC: a test image,
// text memory, DAC snapshots, and the retrace waits and CRT controller
// writes among the recorded events.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "pc/machine.h"
#include "support/event_recorder.h"

namespace testing_support {

// The DAC's 256 entries of red, green and blue, in the order the ports
// read and write them.
using DacBytes = std::array<uint8_t, 768>;

// An effect's kind (core::ClearKind, core::RevealKind) as the effect
// routines take it.
template <typename Kind>
constexpr uint8_t kindOf(Kind kind) {
    return static_cast<uint8_t>(kind);
}

// One screen of 80 x 25 cells, two bytes each.
constexpr uint32_t kScreenBytes = 4000;

// Every row and every cell different: the character is the row's letter
// ('A' on row 1 to 'Y' on row 25), the attribute changes from cell to cell
// and is never 0 or 7. A row out of place, a lost bottom row, a shifted
// column or a dropped attribute all show.
inline core::ScreenImage testImage() {
    core::ScreenImage image{};
    for (uint32_t row = 0; row < 25; ++row) {
        for (uint32_t column = 0; column < 80; ++column) {
            const uint32_t cell = row * 80 + column;
            image.bytes[cell * 2] = static_cast<uint8_t>('A' + row);
            uint8_t attribute = static_cast<uint8_t>((cell * 7) % 255 + 1);
            if (attribute == 0x07) {
                attribute = 0x70;
            }
            image.bytes[cell * 2 + 1] = attribute;
        }
    }
    return image;
}

// Bytes `from` to `to` (not included) of an image.
inline std::vector<uint8_t> bytesOf(const core::ScreenImage& image, uint32_t from, uint32_t to) {
    return {image.bytes + from, image.bytes + to};
}

// Bytes `from` to `to` (not included) of text memory, counted from its start.
inline std::vector<uint8_t> textMemory(pc::Machine& machine, uint32_t from, uint32_t to) {
    std::vector<uint8_t> bytes;
    for (uint32_t offset = from; offset < to; ++offset) {
        bytes.push_back(machine.memory().read8(pc::kTextMemoryStart + offset));
    }
    return bytes;
}

inline void setDac(pc::Machine& machine, const DacBytes& bytes) {
    for (std::size_t i = 0; i < 256; ++i) {
        machine.vga().dac().setEntry(static_cast<uint8_t>(i), {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]});
    }
}

inline DacBytes readDac(pc::Machine& machine) {
    DacBytes bytes{};
    for (std::size_t i = 0; i < 256; ++i) {
        const pc::vga::DacEntry& e = machine.vga().dac().entry(static_cast<uint8_t>(i));
        bytes[i * 3] = e.red;
        bytes[i * 3 + 1] = e.green;
        bytes[i * 3 + 2] = e.blue;
    }
    return bytes;
}

// A read of the input status register that found the vertical retrace on:
// the end of a wait for it.
inline bool isRetraceWait(const RecordedEvent& event) {
    return event.kind == RecordedEvent::Kind::PortRead && event.port == 0x3DA && (event.value & 0x08) != 0;
}

inline std::size_t retraceWaits(const std::vector<RecordedEvent>& events) {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), isRetraceWait));
}

// The values written to one CRT controller register, in order.
inline std::vector<uint8_t> crtcWrites(const std::vector<RecordedEvent>& events, uint8_t index) {
    std::vector<uint8_t> values;
    int selected = -1;
    for (const RecordedEvent& event : events) {
        if (event.kind != RecordedEvent::Kind::PortWrite) {
            continue;
        }
        if (event.port == 0x3D4) {
            selected = event.value;
        } else if (event.port == 0x3D5 && selected == index) {
            values.push_back(event.value);
        }
    }
    return values;
}

// The preset row scan values (CRTC 0x08) that the smooth scrolls (scroll
// off, roll in) write: for each of 24 rows the picture rises 0 to 15 lines,
// then the preset goes back to 0 as a one-row scroll takes over; a last 0
// comes with the bottom row's final fill.
inline std::vector<uint8_t> rowByRowScrollPresets() {
    std::vector<uint8_t> presets;
    for (int row = 0; row < 24; ++row) {
        for (uint8_t line = 0; line < 16; ++line) {
            presets.push_back(line);
        }
        presets.push_back(0);
    }
    presets.push_back(0);
    return presets;
}

// Index of the first event that matches, or the number of events.
template <typename Predicate>
std::size_t findEvent(const std::vector<RecordedEvent>& events, Predicate predicate) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (predicate(events[i])) {
            return i;
        }
    }
    return events.size();
}

// Whether the program did nothing that was recorded but let frames pass.
inline bool onlyFrames(const std::vector<RecordedEvent>& events) {
    return std::all_of(events.begin(), events.end(),
                       [](const RecordedEvent& e) { return e.kind == RecordedEvent::Kind::Frame; });
}

}  // namespace testing_support
