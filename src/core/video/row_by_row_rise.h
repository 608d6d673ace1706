#pragma once

// The smooth rise RollIn and ScrollOff share: the whole picture climbs one
// scan line a step, the preset row scan taking it up a cell's lines (0-15
// in 16-line cells), then a one-row scroll of the console taking over, one
// row fewer than the display holds in all (24 rows of 16 lines: 384 steps of
// a 1 ms delay and a retrace wait). Before each row's scroll the bottom row
// is given new contents.

#include <stdint.h>

#include "core/console/console.h"
#include "core/short_string.h"
#include "core/video/text_display.h"
#include "core/video/video_access.h"

namespace core {

template <typename FillBottomRow>
void riseRowByRow(FillBottomRow fillBottomRow) {
    const uint16_t rows = displayRows();
    const uint8_t cellHeight = displayCellHeight();
    gotoXY(1, static_cast<uint8_t>(rows));
    for (uint16_t row = 0; row + 1 < rows; ++row) {
        for (uint8_t line = 0; line < cellHeight; ++line) {
            setPresetRowScan(line);
            delay(1);
            waitRetrace();
        }
        setPresetRowScan(0);
        fillBottomRow(row);
        writeLine(kEmptyString);
        checkIoResult();
    }
    setPresetRowScan(0);
}

}  // namespace core
