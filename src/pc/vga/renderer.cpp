#include "pc/vga/renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/vga/text_colours.h"

namespace pc::vga {

namespace {

static_assert(std::endian::native == std::endian::little, "a cell's dots are stored as one little-endian word");

// For each glyph byte, its eight dots as bytes of all ones or zeros, first
// dot first in memory, so a cell's dots are one select of two words.
struct DotMasks {
    uint64_t masks[256] = {};
};
constexpr DotMasks makeDotMasks() {
    DotMasks table;
    for (int bits = 0; bits < 256; ++bits) {
        for (int dot = 0; dot < 8; ++dot) {
            if ((bits & (0x80 >> dot)) != 0) {
                table.masks[bits] |= uint64_t{0xFF} << (8 * dot);
            }
        }
    }
    return table;
}
constexpr DotMasks kDotMasks = makeDotMasks();

constexpr uint64_t everyByte(uint8_t value) { return value * 0x0101010101010101ull; }

constexpr uint32_t kTextCells = 0x4000;  // 32 KiB of character/attribute pairs

}  // namespace

// Until it is drawn the picture is black: index 0 of a DAC copy all zero.
Renderer::Renderer()
    : indices_(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0),
      dacCopies_(1),
      rgba_(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, packRgba(0, 0, 0)) {}

void Renderer::beginFrame(const DisplayState& state, uint64_t frameNumber) {
    forgetUnusedDacCopies();
    frameNumber_ = frameNumber;
    // The width is the monitor's for the whole frame: a text mode's cells
    // as the frame begins decide it.
    const bool eightDotText =
        !attribute::graphicsMode(*state.attribute) && !sequencer::nineDotCells(*state.sequencer);
    frameWidth_ = eightDotText ? kEightDotFrameWidth : kFrameWidth;
    rowScan_ = crtc::presetRowScan(*state.crtc);
    rowAddress_ = static_cast<uint32_t>(state.latchedStartAddress + crtc::bytePanning(*state.crtc));
    repeatLine_ = false;
    usedBlink_ = false;
    usedCursor_ = false;
}

void Renderer::resolveColours(const DisplayState& state) {
    for (uint8_t colour = 0; colour < 16; ++colour) {
        textColours_[colour] = attributeToDacIndex(*state.attribute, colour);
    }
}

// The serial of a copy of the DAC as it is now: the last copy while the DAC
// has not changed (or has changed back), else a new one.
uint64_t Renderer::currentDacSerial(const Dac& dac) {
    if (dac.revision() == dacCopyRevision_) {
        return dacCopies_.back().serial;
    }
    dacCopyRevision_ = dac.revision();
    DacCopy copy;
    for (int index = 0; index < 256; ++index) {
        copy.entries[static_cast<std::size_t>(index)] = dac.entry(static_cast<uint8_t>(index));
    }
    copy.pixelMask = dac.pixelMask();
    const DacCopy& last = dacCopies_.back();
    const auto sameEntry = [](const DacEntry& a, const DacEntry& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    if (copy.pixelMask == last.pixelMask &&
        std::equal(copy.entries.begin(), copy.entries.end(), last.entries.begin(), sameEntry)) {
        return last.serial;
    }
    copy.serial = last.serial + 1;
    dacCopies_.push_back(copy);
    return copy.serial;
}

// The line just drawn in the scratch line becomes line y; its RGBA is out of
// date only when its indices or its DAC differ from what they were.
void Renderer::keepLine(int y, uint64_t dacSerial) {
    uint8_t* row = &indices_[static_cast<std::size_t>(y) * kFrameWidth];
    const auto line = static_cast<std::size_t>(y);
    if (lineDacSerial_[line] == dacSerial && std::memcmp(row, lineScratch_.data(), kFrameWidth) == 0) {
        return;
    }
    std::memcpy(row, lineScratch_.data(), kFrameWidth);
    lineDacSerial_[line] = dacSerial;
    lineStale_[line] = true;
    anyLineStale_ = true;
}

// Keeps the DAC copies some line still shows, and the last one.
void Renderer::forgetUnusedDacCopies() {
    if (dacCopies_.size() < 2) {
        return;
    }
    std::vector<bool> used(dacCopies_.size(), false);
    used.back() = true;
    for (const uint64_t serial : lineDacSerial_) {
        const auto found = std::lower_bound(dacCopies_.begin(), dacCopies_.end(), serial,
                                            [](const DacCopy& copy, uint64_t wanted) { return copy.serial < wanted; });
        used[static_cast<std::size_t>(found - dacCopies_.begin())] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < dacCopies_.size(); ++i) {
        if (used[i]) {
            dacCopies_[kept++] = dacCopies_[i];
        }
    }
    dacCopies_.resize(kept);
}

const uint32_t* Renderer::rgba() const {
    if (!anyLineStale_) {
        return rgba_.data();
    }
    for (std::size_t y = 0; y < kFrameHeight; ++y) {
        if (!lineStale_[y]) {
            continue;
        }
        const auto copy = std::lower_bound(dacCopies_.begin(), dacCopies_.end(), lineDacSerial_[y],
                                           [](const DacCopy& c, uint64_t wanted) { return c.serial < wanted; });
        if (!copy->coloursMade) {
            for (std::size_t index = 0; index < 256; ++index) {
                const DacEntry& entry = copy->entries[index & copy->pixelMask];
                copy->colours[index] =
                    packRgba(expandSixBits(entry.red), expandSixBits(entry.green), expandSixBits(entry.blue));
            }
            copy->coloursMade = true;
        }
        const uint8_t* row = &indices_[y * kFrameWidth];
        uint32_t* out = &rgba_[y * kFrameWidth];
        for (std::size_t x = 0; x < kFrameWidth; ++x) {
            out[x] = copy->colours[row[x]];
        }
        lineStale_[y] = false;
    }
    anyLineStale_ = false;
    return rgba_.data();
}

void Renderer::renderLine(const DisplayState& state, int y, LineWork work) {
    const bool graphics = attribute::graphicsMode(*state.attribute);
    uint8_t* out = lineScratch_.data();
    // Below the vertical display end the display is off: the border shows.
    const CrtcRegisters& registers = *state.crtc;
    const auto displayEnd = static_cast<int>(crtc::verticalDisplayEnd(registers));
    const bool showsText = state.attributePaletteEnabled && y <= displayEnd && !graphics;
    lines_[static_cast<std::size_t>(y)] = LineSource{rowAddress_, rowScan_, showsText};
    if (work == LineWork::Draw) {
        if (!state.attributePaletteEnabled || y > displayEnd) {
            std::memset(out, (*state.attribute)[attribute::kOverscanColor], kFrameWidth);
        } else if (graphics) {
            renderGraphicsLine(state, y, out);
        } else {
            renderTextLine(state, out);
        }
        keepLine(y, currentDacSerial(*state.dac));
    }
    // The split screen: past the line compare, the display starts again
    // from address 0 (the preset row scan and panning do not apply).
    if (static_cast<unsigned>(y) == crtc::lineCompare(registers)) {
        rowAddress_ = 0;
        rowScan_ = 0;
        repeatLine_ = false;
        return;
    }
    // Double scanning shows each of the row scan counter's lines twice.
    if (crtc::doubleScan(registers)) {
        repeatLine_ = !repeatLine_;
        if (repeatLine_) {
            return;
        }
    }
    const uint8_t maximumScanLine = crtc::maximumScanLine(registers);
    if (rowScan_ == maximumScanLine) {
        rowScan_ = 0;
        rowAddress_ += static_cast<uint32_t>(registers[crtc::kOffset]) * 2;
    } else {
        rowScan_ = static_cast<uint8_t>((rowScan_ + 1) & 0x1F);
    }
}

// The cells of one text row decoded once for all its scan lines: each
// cell's glyph, colours and ninth-dot rule. Decoded again whenever the
// adapter's state changes (its generation), the row or the blink phase does.
void Renderer::decodeRow(const DisplayState& state) {
    resolveColours(state);
    const bool lineGraphics = attribute::lineGraphics(*state.attribute);
    const bool blinkEnabled = attribute::blinkEnabled(*state.attribute);
    const bool blinkOn = blinkPhaseOn(frameNumber_);
    const bool nineDots = sequencer::nineDotCells(*state.sequencer);
    const uint32_t mapA = sequencer::fontBlockOffset(sequencer::characterMapA(*state.sequencer));
    const uint32_t mapB = sequencer::fontBlockOffset(sequencer::characterMapB(*state.sequencer));
    const uint16_t cursorLocation = crtc::cursorLocation(*state.crtc);

    // The horizontal display end gives the columns, within the frame.
    const int cellWidth = nineDots ? 9 : 8;
    const int displayedColumns = crtc::horizontalDisplayEnd(*state.crtc) + 1;
    rowColumns_ = std::min(displayedColumns, kFrameWidth / cellWidth);
    rowNineDots_ = nineDots;
    rowCursorColumn_ = -1;
    rowUsesBlink_ = false;
    for (int column = 0; column < rowColumns_; ++column) {
        const auto counter = static_cast<uint16_t>(rowAddress_ + static_cast<uint32_t>(column));
        const uint32_t cell = counter % kTextCells;
        const uint8_t code = state.textMemory[cell * 2];
        const uint8_t attributeByte = state.textMemory[cell * 2 + 1];
        CellDecode& decoded = rowCells_[static_cast<std::size_t>(column)];
        decoded.glyph = ((attributeByte & 0x08) != 0 ? mapA : mapB) + code * 32u;
        decoded.cursorForeground = everyByte(textColours_[attributeByte & 0x0F]);
        decoded.background = everyByte(textColours_[blinkEnabled ? (attributeByte >> 4) & 0x07 : attributeByte >> 4]);
        decoded.foreground = decoded.cursorForeground;
        if (blinkEnabled && (attributeByte & 0x80) != 0) {
            rowUsesBlink_ = true;
            if (!blinkOn) {
                decoded.foreground = decoded.background;
            }
        }
        decoded.repeatsEighthDot = lineGraphics && code >= 0xC0 && code <= 0xDF;
        if (counter == cursorLocation) {
            rowCursorColumn_ = column;
        }
    }
    rowKeyGeneration_ = state.generation;
    rowKeyAddress_ = rowAddress_;
    rowKeyFrame_ = frameNumber_;
}

void Renderer::renderTextLine(const DisplayState& state, uint8_t* out) {
    const bool samePhase = !rowUsesBlink_ || blinkPhaseOn(rowKeyFrame_) == blinkPhaseOn(frameNumber_);
    if (state.generation != rowKeyGeneration_ || rowAddress_ != rowKeyAddress_ || !samePhase) {
        decodeRow(state);
    }
    usedBlink_ = usedBlink_ || rowUsesBlink_;

    const uint8_t cursorStart = crtc::cursorStartLine(*state.crtc);
    const uint8_t cursorEnd = crtc::cursorEndLine(*state.crtc);
    const bool cursorLine = rowCursorColumn_ >= 0 && !crtc::cursorDisabled(*state.crtc) && cursorStart <= cursorEnd &&
                            rowScan_ >= cursorStart && rowScan_ <= cursorEnd;
    const bool cursorOn = cursorPhaseOn(frameNumber_);
    if (cursorLine) {
        usedCursor_ = true;
    }

    const int cellWidth = rowNineDots_ ? 9 : 8;
    const uint8_t* font = state.fontPlane + rowScan_;
    for (int column = 0; column < rowColumns_; ++column) {
        const CellDecode& cell = rowCells_[static_cast<std::size_t>(column)];
        uint8_t bits = font[cell.glyph];
        uint64_t foreground = cell.foreground;
        bool ninthDot = cell.repeatsEighthDot && (bits & 0x01) != 0;
        if (cursorLine && cursorOn && column == rowCursorColumn_) {
            bits = 0xFF;
            ninthDot = true;
            foreground = cell.cursorForeground;
        }
        const uint64_t background = cell.background;
        const uint64_t mask = kDotMasks.masks[bits];
        const uint64_t dots = (foreground & mask) | (background & ~mask);
        std::memcpy(out, &dots, sizeof dots);
        if (rowNineDots_) {
            out[8] = static_cast<uint8_t>(ninthDot ? foreground : background);
        }
        out += cellWidth;
    }
    // Past the last column, to the end of the stored line, the border.
    std::memset(out, (*state.attribute)[attribute::kOverscanColor],
                static_cast<std::size_t>(lineScratch_.data() + kFrameWidth - out));
}

void Renderer::renderGraphicsLine(const DisplayState& state, int y, uint8_t* out) {
    // 320 x 200, each line scanned twice, stretched across the 720 pixels.
    const auto row = static_cast<uint32_t>(y / 2);
    const uint8_t* source = state.graphicsMemory + row * 320;
    for (int x = 0; x < kFrameWidth; ++x) {
        out[x] = source[static_cast<uint32_t>(x) * 320 / kFrameWidth];
    }
}

}  // namespace pc::vga
