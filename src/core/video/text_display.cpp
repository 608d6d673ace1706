#include "core/video/text_display.h"

#include "core/hw/hw.h"
#include "core/state.h"

namespace core {

namespace {

constexpr uint8_t kStandardCellHeight = 16;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBlankAttribute = 0x07;

// All zero (the state is zeroed before each run) is the standard shape.
struct DisplayShape {
    uint16_t rows = 0;
    uint8_t cellHeight = 0;
    uint32_t cellsAt = 0;
    uint16_t extensionRows = 0;
};

// Out of the data segment the BIOS and the driver see, so that a standard
// block's run finds its data where it always has.
TEXTSHOW_PRIVATE_STATE DisplayShape shape;

}  // namespace

bool artCellsShown() { return shape.rows != 0; }

uint16_t displayRows() { return shape.rows != 0 ? shape.rows : kScreenRows; }

uint8_t displayCellHeight() { return shape.cellHeight != 0 ? shape.cellHeight : kStandardCellHeight; }

uint16_t displayLines() { return static_cast<uint16_t>(displayRows() * displayCellHeight()); }

uint16_t displayBytes() { return static_cast<uint16_t>(displayRows() * kRowBytes); }

uint16_t bottomRowOffset() { return static_cast<uint16_t>((displayRows() - 1) * kRowBytes); }

void setDisplayShape(uint16_t rows, uint8_t cellHeight, uint32_t cellsAt, uint16_t extensionRows) {
    shape = DisplayShape{rows, cellHeight, cellsAt, extensionRows};
}

void resetDisplayShape() { shape = DisplayShape{}; }

void copyDisplayRow(const ScreenImage& image, uint16_t row, uint16_t textOffset) {
    if (row < kScreenRows) {
        hw::copyToText(textOffset, &image.bytes[row * kRowBytes], kRowBytes);
    } else if (row < shape.extensionRows) {
        hw::copyExtensionToText(textOffset, shape.cellsAt + static_cast<uint32_t>(row) * kRowBytes, kRowBytes);
    } else {
        for (uint16_t i = 0; i < kRowBytes; i = static_cast<uint16_t>(i + 2)) {
            hw::writeText(static_cast<uint16_t>(textOffset + i), kBlank);
            hw::writeText(static_cast<uint16_t>(textOffset + i + 1), kBlankAttribute);
        }
    }
}

void copyDisplayImage(const ScreenImage& image) {
    hw::copyToText(0, image.bytes, sizeof image.bytes);
    for (uint16_t row = kScreenRows; row < displayRows(); ++row) {
        copyDisplayRow(image, row, static_cast<uint16_t>(row * kRowBytes));
    }
}

}  // namespace core
