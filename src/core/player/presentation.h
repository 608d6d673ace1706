#pragma once

// The presentation sequence: the program's entry routine. It runs the whole
// presentation once, from start-up to exit, in a fixed order.

#include "core/types.h"

namespace core {

// Cells 14 scan lines high under a custom font (the maximum scan line
// register's value): its glyphs' last two lines are not shown.
constexpr uint8_t kCellHeightForCustomFont = 13;

// The copies the sequence takes from the presentation block, and the
// palettes it keeps for the whole run.
extern ScreenImage screenCopy;
extern uint8_t optionsCopy[4];
extern FontImage fontCopy;
extern Palette savedPalette;
extern Palette flashPalette;
extern Palette targetPalette;

// Runs the presentation and ends the program with exit code 0.
[[noreturn]] void runPresentation();

}  // namespace core
