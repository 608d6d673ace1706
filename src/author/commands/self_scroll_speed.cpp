/*
 * Converts a tall screen's scroll speed between rows a second and the extension's byte, through
 * one shared factor.
 */
#include "author/commands/self_scroll_speed.h"

#include <cmath>
#include <cstdio>

#include "formats/block_extension.h"
#include "pc/vga/timing.h"

namespace author {

namespace {

// The display's frames a second (pc/vga/timing.h: 900 dots a line, 449
// lines a frame at the 28.322 MHz dot clock) and a row's scan lines.
constexpr double kFramesPerSecond = static_cast<double>(pc::vga::kDotClockHz) / pc::vga::kDotsPerFrame;
constexpr double kScanLinesPerRow = 16.0;
// About 3.65, so 3 rows a second make 10.96, stored as 11.
constexpr double kSixteenthsPerRowPerSecond =
    formats::extension::kSixteenthsPerScanLine * kScanLinesPerRow / kFramesPerSecond;

std::string speedText(double rowsPerSecond) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", rowsPerSecond);
    return text;
}

}  // namespace

std::optional<uint8_t> selfScrollByte(double rowsPerSecond, std::string& error) {
    // Only an exact 0 means off; 0.1 rounds to 0 sixteenths and is refused below.
    if (rowsPerSecond == 0.0) {
        return formats::extension::kSelfScrollOff;
    }
    const double sixteenths = std::round(rowsPerSecond * kSixteenthsPerRowPerSecond);
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(sixteenths >= 1.0 && sixteenths <= 255.0)) {
        // The limits are where rounding still gives 1 or 255, moved inward by 0.005 so the two
        // printed decimals stay within range.
        error = "takes rows a second, 0 (off) or " + speedText(0.5 / kSixteenthsPerRowPerSecond + 0.005) + " to " +
                speedText(255.5 / kSixteenthsPerRowPerSecond - 0.005) + ", not " + speedText(rowsPerSecond);
        return std::nullopt;
    }
    return static_cast<uint8_t>(sixteenths);
}

double selfScrollRowsPerSecond(uint8_t selfScroll) { return selfScroll / kSixteenthsPerRowPerSecond; }

}  // namespace author
