#pragma once

// The text display's shape as the effects, the console and the prompt work
// on it: 25 rows of 16-line cells, unless the art brings a font of its own
// height, whose cells make the display 400 / height rows (50 of 8 lines).
// The rows past the standard screen image's 25 come from the extension's
// tall screen where it has them, else they are blank.

#include <stdint.h>

#include "core/types.h"

namespace core {

// Whether the display is in the art's own cells (setDisplayShape).
bool artCellsShown();
uint16_t displayRows();
uint8_t displayCellHeight();
// The scan lines the display's rows fill: 400 in 16-line cells, 392 in 28
// rows of 14.
uint16_t displayLines();
uint16_t displayBytes();
uint16_t bottomRowOffset();

// The art's own cells: `rows` rows of `cellHeight` lines, the rows from the
// standard image's 25 on read from the extension's cells at `cellsAt`, of
// which it has `extensionRows`.
void setDisplayShape(uint16_t rows, uint8_t cellHeight, uint32_t cellsAt, uint16_t extensionRows);
// Back to 25 rows of 16 lines, as a mode set leaves the display.
void resetDisplayShape();

// Puts display row `row` of the art (the image's own rows first) at a text
// memory offset.
void copyDisplayRow(const ScreenImage& image, uint16_t row, uint16_t textOffset);
// The image, and the display's rows past it.
void copyDisplayImage(const ScreenImage& image);

}  // namespace core
