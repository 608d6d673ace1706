#pragma once

// Mode 3 display timing, from the CRT controller values of a mode set:
// 100 character clocks of 9 dots a line at the 28.322 MHz dot clock
// (31,468.9 Hz lines), 449 lines a frame (70.087 Hz). Lines 0-399 are
// displayed; vertical retrace (CRTC 0x10 = 0x9C with overflow bit 8 set,
// ending when the line's low four bits equal CRTC 0x11's, 0xE) covers lines
// 412-413. Within each line the display is enabled for the first 720 dots.
// Mode 0x13 uses the same 449-line frame, so the grid is kept through it.

#include <cstdint>

namespace pc::vga {

constexpr uint64_t kDotClockHz = 28'322'000;
constexpr uint64_t kDotsPerLine = 900;
constexpr uint64_t kDisplayedDotsPerLine = 720;
constexpr uint64_t kLinesPerFrame = 449;
constexpr uint64_t kDisplayedLines = 400;
constexpr uint64_t kRetraceStartLine = 412;
constexpr uint64_t kRetraceEndLine = 414;  // first line after the pulse
constexpr uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;

// Dots elapsed at emulated time t (floor).
constexpr uint64_t dotAt(uint64_t timeNs) { return timeNs * (kDotClockHz / 1000) / 1'000'000; }

// The first nanosecond at which dot d has begun.
constexpr uint64_t timeOfDot(uint64_t dot) {
    return (dot * 1'000'000 + kDotClockHz / 1000 - 1) / (kDotClockHz / 1000);
}

constexpr uint64_t timeOfLine(uint64_t frame, uint64_t line) {
    return timeOfDot(frame * kDotsPerFrame + line * kDotsPerLine);
}

struct BeamPosition {
    uint64_t frame = 0;
    uint64_t line = 0;  // within the frame, 0-448
    uint64_t dot = 0;   // within the line, 0-899
};

constexpr BeamPosition beamAt(uint64_t timeNs) {
    const uint64_t dots = dotAt(timeNs);
    const uint64_t frame = dots / kDotsPerFrame;
    const uint64_t inFrame = dots % kDotsPerFrame;
    return BeamPosition{frame, inFrame / kDotsPerLine, inFrame % kDotsPerLine};
}

// Input status register 1 at a beam position: bit 3 during vertical
// retrace, bit 0 whenever the display is not enabled.
constexpr uint8_t inputStatusAt(BeamPosition beam) {
    uint8_t value = 0;
    if (beam.line >= kRetraceStartLine && beam.line < kRetraceEndLine) {
        value |= 0x08;
    }
    if (beam.line >= kDisplayedLines || beam.dot >= kDisplayedDotsPerLine) {
        value |= 0x01;
    }
    return value;
}

// The first nanosecond of a beam position.
constexpr uint64_t timeOfBeam(BeamPosition beam) {
    return timeOfDot(beam.frame * kDotsPerFrame + beam.line * kDotsPerLine + beam.dot);
}

// The next beam position after `beam` at which any bit of input status
// register 1 changes: the horizontal blanking edges of the displayed lines
// and the edges of the vertical blank and of the retrace pulse within it.
constexpr BeamPosition nextInputStatusEdge(BeamPosition beam) {
    if (beam.line < kDisplayedLines) {
        if (beam.dot < kDisplayedDotsPerLine) {
            return {beam.frame, beam.line, kDisplayedDotsPerLine};
        }
        if (beam.line + 1 < kDisplayedLines) {
            return {beam.frame, beam.line + 1, 0};
        }
        return {beam.frame, kRetraceStartLine, 0};  // blank from the last line's blanking on
    }
    if (beam.line < kRetraceStartLine) {
        return {beam.frame, kRetraceStartLine, 0};
    }
    if (beam.line < kRetraceEndLine) {
        return {beam.frame, kRetraceEndLine, 0};
    }
    return {beam.frame + 1, 0, 0};
}

// Input status register 1 with the frame's timing alone, for runs that
// choose it (Vga::setStatusTiming): bit 0 over the vertical blank only (no
// horizontal blanking), bit 3 during the retrace pulse as before.
constexpr uint8_t frameOnlyInputStatusAt(BeamPosition beam) {
    return beam.line >= kDisplayedLines ? inputStatusAt(beam) : uint8_t{0};
}

// The next beam position after `beam` at which frameOnlyInputStatusAt
// changes: four a frame, where 800 edges of the horizontal blanking were.
constexpr BeamPosition nextFrameOnlyInputStatusEdge(BeamPosition beam) {
    if (beam.line < kDisplayedLines) {
        return {beam.frame, kDisplayedLines, 0};
    }
    if (beam.line < kRetraceStartLine) {
        return {beam.frame, kRetraceStartLine, 0};
    }
    if (beam.line < kRetraceEndLine) {
        return {beam.frame, kRetraceEndLine, 0};
    }
    return {beam.frame + 1, 0, 0};
}

constexpr uint64_t kFrameNsApprox = kDotsPerFrame * 1'000'000'000 / kDotClockHz;

}  // namespace pc::vga
