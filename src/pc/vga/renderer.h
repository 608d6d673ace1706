#pragma once

// Draws the display one scan line at a time, from the adapter's state as it
// is while that line is scanned: text memory, the font in plane 2, the
// attribute controller, the DAC and the CRT controller's row scan, cell
// height, start address, offset and cursor registers.
//
// The row scan counter behaves as the CRT controller's does: it starts each
// frame at the preset row scan (bits 0-4; bits 5-6 add whole characters to
// the start address), counts up by one each line in 5 bits, and when it
// equals the maximum scan line it returns to 0 and the character address
// advances one row. So with small cells the display shows rows of text
// memory past the first screenful, and a preset above the cell height runs
// on into the blank lines 16-31 of each glyph slot before the next row.
//
// Blink (chosen as the VGA's own dividers do it): the cursor toggles every
// 16 frames, blinking characters every 32 frames.
//
// Lines are drawn as DAC indices, one byte a pixel, with a copy of the DAC
// (entries and pixel mask) as it was for each line; RGBA is made from them
// only when something asks for it, and then only for the lines that changed
// since it was last made.

#include <array>
#include <cstdint>
#include <vector>

#include "pc/vga/dac.h"
#include "pc/vga/frame.h"
#include "pc/vga/registers.h"

namespace pc::vga {

struct DisplayState {
    const uint8_t* textMemory = nullptr;      // 32 KiB at B800:0000
    const uint8_t* graphicsMemory = nullptr;  // 64 KiB at A000:0000
    const uint8_t* fontPlane = nullptr;       // 64 KiB, plane 2
    const CrtcRegisters* crtc = nullptr;
    const AttributeRegisters* attribute = nullptr;
    const SequencerRegisters* sequencer = nullptr;
    const Dac* dac = nullptr;
    bool attributePaletteEnabled = true;  // attribute index bit 5
    uint16_t latchedStartAddress = 0;
    // Changes whenever anything the display shows changes.
    uint64_t generation = 0;
};

constexpr bool cursorPhaseOn(uint64_t frameNumber) { return (frameNumber / 16) % 2 == 0; }
constexpr bool blinkPhaseOn(uint64_t frameNumber) { return (frameNumber / 32) % 2 == 0; }

class Renderer : public FramePixels {
public:
    Renderer();

    // Starts a frame: latches the preset row scan and the start address.
    void beginFrame(const DisplayState& state, uint64_t frameNumber);
    // Draws line y, or only steps the counters over it (its pixels stay
    // what the frame before drew).
    enum class LineWork { Draw, StepOnly };
    void renderLine(const DisplayState& state, int y, LineWork work);

    const uint8_t* indices() const { return indices_.data(); }
    const uint32_t* rgba() const override;
    const LineSource* lineSources() const { return lines_.data(); }
    // The width the frame begun last shows (Frame::width).
    int frameWidth() const { return frameWidth_; }
    // Whether the lines drawn so far used the blink or cursor phase.
    bool usedBlink() const { return usedBlink_; }
    bool usedCursor() const { return usedCursor_; }

private:
    // The DAC as some lines saw it, and the colours it gives, made when
    // first needed.
    struct DacCopy {
        uint64_t serial = 0;
        std::array<DacEntry, 256> entries{};
        uint8_t pixelMask = 0xFF;
        mutable std::array<uint32_t, 256> colours{};
        mutable bool coloursMade = false;
    };
    // Each byte of a cell's eight dots repeated, for a whole cell at a time.
    struct CellDecode {
        uint32_t glyph = 0;  // offset of the glyph's slot in plane 2
        uint64_t foreground = 0;
        uint64_t cursorForeground = 0;  // the foreground whatever the blink phase
        uint64_t background = 0;
        bool repeatsEighthDot = false;
    };
    void decodeRow(const DisplayState& state);
    void renderTextLine(const DisplayState& state, uint8_t* out);
    void renderGraphicsLine(const DisplayState& state, int y, uint8_t* out);
    void resolveColours(const DisplayState& state);
    uint64_t currentDacSerial(const Dac& dac);
    void keepLine(int y, uint64_t dacSerial);
    void forgetUnusedDacCopies();

    std::vector<uint8_t> indices_;
    std::array<uint8_t, kFrameWidth> lineScratch_{};
    std::array<uint64_t, kFrameHeight> lineDacSerial_{};
    std::vector<DacCopy> dacCopies_;  // by serial, ascending
    uint64_t dacCopyRevision_ = ~uint64_t{0};
    // Lines whose RGBA is out of date.
    mutable std::array<bool, kFrameHeight> lineStale_{};
    mutable bool anyLineStale_ = false;
    mutable std::vector<uint32_t> rgba_;
    std::array<LineSource, kFrameHeight> lines_{};
    std::array<uint8_t, 16> textColours_{};
    uint64_t frameNumber_ = 0;
    int frameWidth_ = kFrameWidth;
    uint32_t rowAddress_ = 0;  // character address of the current row
    uint8_t rowScan_ = 0;
    bool repeatLine_ = false;  // double scanning: the next line repeats this one
    bool usedBlink_ = false;
    bool usedCursor_ = false;

    std::array<CellDecode, 90> rowCells_{};
    int rowColumns_ = 0;
    bool rowNineDots_ = true;
    int rowCursorColumn_ = -1;
    bool rowUsesBlink_ = false;
    uint64_t rowKeyGeneration_ = ~uint64_t{0};
    uint32_t rowKeyAddress_ = ~uint32_t{0};
    uint64_t rowKeyFrame_ = ~uint64_t{0};
};

}  // namespace pc::vga
