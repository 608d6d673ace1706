#pragma once

// The smooth rise RollIn and ScrollOff share: the whole picture climbs one
// scan line a step, the preset row scan taking it up 0-15 lines, then a
// one-row scroll of the console taking over, 24 rows in all (384 steps of a
// 1 ms delay and a retrace wait). Before each row's scroll the bottom row is
// given new contents.

#include <stdint.h>

#include "core/console/console.h"
#include "core/short_string.h"
#include "core/video/video_access.h"

namespace core {

template <typename FillBottomRow>
void riseRowByRow(FillBottomRow fillBottomRow) {
    gotoXY(1, 25);
    for (uint8_t row = 0; row < 24; ++row) {
        for (uint8_t line = 0; line < 16; ++line) {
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
