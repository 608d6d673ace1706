/*
 * Turns the scan code read each frame into a scroll position that eases toward a target.
 * beginScrollMotion has to run first, because the row arithmetic divides by the rowSize it sets.
 * After that stepScrollMotion is called once a frame: scroll keys and Enter set the target, then
 * either the self-scroll or the easing moves the position. topRow and rowScan split that position
 * into a row and a scan line for the display.
 */
#include "core/player/scroll_motion.h"

#include "core/player/prompt.h"

namespace core {

namespace {

uint32_t lesser(uint32_t a, uint32_t b) { return a < b ? a : b; }

// The row boundaries at or below and at or above a position.
uint32_t rowFloor(const ScrollMotion& motion, uint32_t position) {
    return position - position % motion.rowSize;
}
// The result can lie past the limit, which need not be a whole number of rows.
uint32_t rowCeiling(const ScrollMotion& motion, uint32_t position) {
    const uint32_t floor = rowFloor(motion, position);
    return floor == position ? floor : floor + motion.rowSize;
}

// The position must not exceed the limit, or the unsigned subtraction wraps.
uint32_t below(const ScrollMotion& motion, uint32_t position, uint32_t distance) {
    return motion.limit - position < distance ? motion.limit : position + distance;
}
uint32_t above(uint32_t position, uint32_t distance) { return position < distance ? 0 : position - distance; }

bool isScrollKey(uint8_t key) {
    return key == kUpMakeCode || key == kDownMakeCode || key == kPageUpMakeCode || key == kPageDownMakeCode ||
           key == kHomeMakeCode || key == kEndMakeCode;
}

// Where a scroll key sends the target: a row or a page on from the row
// boundary it passes first, or an end.
void applyKey(ScrollMotion& motion, uint8_t key) {
    switch (key) {
    // With rows of 256, a target of 300 goes down to 512 but up to 256, so a part row counts as a
    // full step.
    case kDownMakeCode: motion.target = below(motion, rowFloor(motion, motion.target), motion.rowSize); break;
    case kUpMakeCode: motion.target = above(rowCeiling(motion, motion.target), motion.rowSize); break;
    case kPageDownMakeCode: motion.target = below(motion, rowFloor(motion, motion.target), motion.pageSize); break;
    case kPageUpMakeCode: motion.target = above(rowCeiling(motion, motion.target), motion.pageSize); break;
    case kHomeMakeCode: motion.target = 0; break;
    case kEndMakeCode: motion.target = motion.limit; break;
    default: break;
    }
}

// Enter: the move ends on the next whole row it comes to, or the one above
// when none is left below.
void leave(ScrollMotion& motion) {
    motion.leaving = 1;
    motion.selfScroll = 0;
    const uint32_t ceiling = rowCeiling(motion, motion.position);
    // With rows of 224 and a limit of 16000, position 15950 has its ceiling at 16128, so the move
    // ends at 15904.
    if (motion.goingUp != 0 || ceiling > motion.limit) {
        motion.target = rowFloor(motion, motion.position);
    } else {
        motion.target = ceiling;
    }
}

void runSelfScroll(ScrollMotion& motion) {
    if (motion.selfScrollWait > 0) {
        --motion.selfScrollWait;
        return;
    }
    motion.target = below(motion, motion.target, motion.selfScroll);
    // Keeping both equal lets a key that interrupts start from what is shown.
    motion.position = motion.target;
    if (motion.position == motion.limit) {
        motion.selfScroll = 0;
    }
}

void moveTowardTarget(ScrollMotion& motion) {
    if (motion.position == motion.target) {
        return;
    }
    const bool down = motion.target > motion.position;
    const uint32_t distance = down ? motion.target - motion.position : motion.position - motion.target;
    uint32_t speed = distance >> kEaseShift;
    speed = speed < kReadingSpeed ? kReadingSpeed : lesser(speed, kFastestSpeed);
    // Capping at the distance prevents overshoot: 100 left is covered in steps of 32, 32, 32 and
    // 4.
    speed = lesser(speed, distance);
    motion.position = down ? motion.position + speed : motion.position - speed;
    motion.goingUp = down ? 0 : 1;
}

}  // namespace

void beginScrollMotion(ScrollMotion& motion, uint16_t rows, uint8_t rowHeight, uint16_t displayLines,
                       uint8_t selfScrollSpeed) {
    motion = ScrollMotion{};
    motion.rowSize = static_cast<uint32_t>(rowHeight) * kSixteenths;
    // The division drops a part row: 400 lines of 14-line cells page by 28 rows.
    motion.pageSize = static_cast<uint32_t>(displayLines / rowHeight) * motion.rowSize;
    const uint32_t artLines = static_cast<uint32_t>(rows) * rowHeight;
    // Art no taller than the display gets limit 0, so nothing scrolls.
    motion.limit = artLines > displayLines ? (artLines - displayLines) * kSixteenths : 0;
    motion.selfScroll = selfScrollSpeed;
    motion.selfScrollWait = kSelfScrollStartFrames;
}

bool stepScrollMotion(ScrollMotion& motion, uint8_t key) {
    // The wait ends once the display has shown where Enter's move ended.
    if (motion.leaving != 0 && motion.position == motion.target) {
        return false;
    }
    const bool fresh = key != motion.lastKey;
    motion.lastKey = key;
    if (fresh) {
        motion.heldFrames = 0;
    } else if (motion.heldFrames < kRepeatDelayFrames) {
        // The count stops at the delay, so a long hold cannot overflow it.
        ++motion.heldFrames;
    }
    if (key == kEnterMakeCode && motion.leaving == 0) {
        leave(motion);
    } else if (motion.leaving == 0 && isScrollKey(key) &&
               (fresh || (motion.heldFrames >= kRepeatDelayFrames && motion.position == motion.target))) {
        // A held key gets here again only after its previous move has arrived, so repeats never
        // pile up.
        motion.selfScroll = 0;
        applyKey(motion, key);
    }
    if (motion.selfScroll != 0) {
        runSelfScroll(motion);
    } else {
        moveTowardTarget(motion);
    }
    return true;
}

uint16_t topRow(const ScrollMotion& motion) {
    return static_cast<uint16_t>(motion.position / motion.rowSize);
}

uint8_t rowScan(const ScrollMotion& motion) {
    return static_cast<uint8_t>(motion.position % motion.rowSize / kSixteenths);
}

}  // namespace core
