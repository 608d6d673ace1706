#pragma once

// Where a tall screen's keys take it, a frame at a time: the keyboard port's
// last scan code in, the display's scroll position out, in sixteenths of a
// scan line from the art's top (so a slow self-scroll moves by less than a
// line a frame). The cursor keys move a row, Page Up and Page Down a screen,
// Home and End to the ends; a key held past the repeat delay goes on
// moving. Every move eases in: far away it goes fast, near the end it slows
// to the reading speed.

#include <stdint.h>

namespace core {

// Make codes of the keys that scroll; the grey keys send the same after an
// 0xE0 prefix, and the keypad's with Num Lock off are the same keys.
constexpr uint8_t kHomeMakeCode = 0x47;
constexpr uint8_t kUpMakeCode = 0x48;
constexpr uint8_t kPageUpMakeCode = 0x49;
constexpr uint8_t kEndMakeCode = 0x4F;
constexpr uint8_t kDownMakeCode = 0x50;
constexpr uint8_t kPageDownMakeCode = 0x51;

constexpr uint16_t kSixteenths = 16;
// The slowest a key's move goes: 2 scan lines a frame, 8.8 rows of 16 lines
// a second, slow enough to read while it moves; a row's step takes 8 frames.
constexpr uint32_t kReadingSpeed = 2 * kSixteenths;
// The fastest: 8 rows of 16 lines a frame, so End crosses 5,000 rows in
// about 9 seconds.
constexpr uint32_t kFastestSpeed = 8 * 16 * kSixteenths;
// A move covers an eighth of what is left of it each frame, down to the
// reading speed.
constexpr uint8_t kEaseShift = 3;
// A key held this many frames (half a second) repeats its move.
constexpr uint16_t kRepeatDelayFrames = 35;
// A self-scroll waits this long at the top first (2 seconds), so the piece's
// head can be read.
constexpr uint16_t kSelfScrollStartFrames = 140;

struct ScrollMotion {
    uint32_t position = 0;  // what the display shows
    uint32_t target = 0;    // where the keys send it
    uint32_t limit = 0;     // the art's last scan line at the display's bottom
    uint32_t rowSize = 0;   // a row's height
    uint32_t pageSize = 0;  // the whole rows the display holds
    uint8_t lastKey = 0;
    uint16_t heldFrames = 0;
    uint8_t selfScroll = 0;  // its speed while it runs, 0 once it is over
    uint16_t selfScrollWait = 0;
    uint8_t leaving = 0;  // Enter seen: the move ends on a whole row
    uint8_t goingUp = 0;  // the direction of the last move
};

// The display shows `displayLines` scan lines of cells `rowHeight` lines
// high; the art has `rows` rows. A self-scroll speed of 0 waits for keys.
void beginScrollMotion(ScrollMotion& motion, uint16_t rows, uint8_t rowHeight, uint16_t displayLines,
                       uint8_t selfScrollSpeed);

// One frame: takes the key the port reads now, moves the position. False
// (with nothing moved) once Enter has been read and the position the frame
// before reached was the whole row its move ended on.
bool stepScrollMotion(ScrollMotion& motion, uint8_t key);

// The position's first row, and the scan line of it the display starts at.
uint16_t topRow(const ScrollMotion& motion);
uint8_t rowScan(const ScrollMotion& motion);

}  // namespace core
