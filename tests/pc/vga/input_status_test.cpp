// Input status register 1 (port 0x3DA) on the virtual clock: where the
// vertical retrace and blanking bits are set, the frame period they show,
// and how polling loops on it meet the retrace edges.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace {

constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;
constexpr uint8_t kDisplayDisabledBit = 0x01;

// Mode 3 timing from first principles: 900 dots a line, 449 lines a frame,
// a 28.322 MHz dot clock; retrace starts at line 412 and lasts 2 lines.
constexpr uint64_t kDotClockHz = 28'322'000;
constexpr uint64_t kDotsPerLine = 900;
constexpr uint64_t kLinesPerFrame = 449;
constexpr double kFramePeriodNs = 1e9 * kDotsPerLine * kLinesPerFrame / kDotClockHz;  // 14,268,060.2
constexpr double kRetraceLengthNs = 1e9 * kDotsPerLine * 2 / kDotClockHz;             // 63,554.8
constexpr double kFirstRetraceNs = 1e9 * kDotsPerLine * 412 / kDotClockHz;            // 13,092,295.7

uint64_t dotIndex(uint64_t frame, uint64_t line, uint64_t dot) {
    return (frame * kLinesPerFrame + line) * kDotsPerLine + dot;
}

// The first whole nanosecond at or after which the given dot has begun.
uint64_t dotStartNs(uint64_t dots) { return (dots * 1'000'000'000 + kDotClockHz - 1) / kDotClockHz; }

uint64_t retraceStartNs(uint64_t frame) { return dotStartNs(dotIndex(frame, 412, 0)); }
uint64_t retraceEndNs(uint64_t frame) { return dotStartNs(dotIndex(frame, 414, 0)); }

// Reads the register where the clock is, not as part of a polling loop
// (another contract call in between keeps the machine from jumping ahead).
uint8_t sampleStatus(pc::Machine& machine) {
    machine.busyWork(0);
    return machine.readPort(kInputStatusPort);
}

struct StatusRead {
    uint64_t timeNs = 0;
    uint8_t value = 0;
};

class StatusReadLog : public pc::MachineObserver {
public:
    void onPortRead(uint64_t timeNs, uint16_t port, uint8_t value) override {
        if (port == kInputStatusPort) {
            reads.push_back({timeNs, value});
        }
    }
    std::vector<StatusRead> reads;
};

void waitForRetraceStart(pc::Machine& machine) {
    while ((machine.readPort(kInputStatusPort) & kRetraceBit) == 0) {
    }
}

void waitForRetraceEnd(pc::Machine& machine) {
    while ((machine.readPort(kInputStatusPort) & kRetraceBit) != 0) {
    }
}

TEST(InputStatusRetrace, RisesOncePerFrameAtTheModeThreePeriodAndLastsTwoLines) {
    pc::Machine machine;
    std::vector<uint64_t> rises;
    std::vector<uint64_t> falls;
    bool inRetrace = false;
    // Sampled once a microsecond (the cost of a port read) over three frames.
    while (machine.nowNs() < static_cast<uint64_t>(3 * kFramePeriodNs)) {
        const uint64_t timeNs = machine.nowNs();
        const uint8_t status = sampleStatus(machine);
        const bool retrace = (status & kRetraceBit) != 0;
        if (retrace) {
            ASSERT_NE(status & kDisplayDisabledBit, 0) << "retrace outside blanking at " << timeNs;
        }
        if (retrace != inRetrace) {
            (retrace ? rises : falls).push_back(timeNs);
            inRetrace = retrace;
        }
    }
    ASSERT_EQ(rises.size(), 3u);
    ASSERT_EQ(falls.size(), 3u);
    // Each edge is seen by the first sample after it, at most 1 us late.
    EXPECT_NEAR(static_cast<double>(rises[0]), kFirstRetraceNs + 500, 500);
    for (std::size_t i = 0; i < rises.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(falls[i] - rises[i]), kRetraceLengthNs, 1000) << "retrace " << i;
        if (i > 0) {
            EXPECT_NEAR(static_cast<double>(rises[i] - rises[i - 1]), kFramePeriodNs, 1000) << "frame " << i;
        }
    }
}

TEST(InputStatusRetrace, BitsAtBeamPositionsAcrossAFrame) {
    struct Case {
        uint64_t line;
        uint64_t dot;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, 10, 0x00},    {100, 700, 0x00},  // displayed
        {100, 730, 0x01}, {100, 899, 0x01},  // horizontal blank
        {399, 100, 0x00}, {400, 100, 0x01},  // last displayed line, first blank line
        {411, 890, 0x01}, {412, 5, 0x09},    // retrace starts
        {413, 890, 0x09}, {414, 5, 0x01},    // and ends after two lines
        {448, 500, 0x01},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        // Mid-dot of frame 1, clear of rounding at the dot's edges.
        const uint64_t dots = dotIndex(1, testCase.line, testCase.dot);
        machine.advanceTo((dots * 1'000'000'000 + kDotClockHz / 2) / kDotClockHz);
        EXPECT_EQ(sampleStatus(machine), testCase.expected) << "line " << testCase.line << " dot " << testCase.dot;
    }
}

// Started well before the retrace, the loop is taken from edge to edge of
// the blanking bit rather than spinning through some 13,000 reads (a few
// reads a line), and its last read is the first nanosecond of the retrace.
TEST(InputStatusPolling, AWaitForRetraceEndsExactlyAtTheRetraceStart) {
    struct Case {
        uint64_t startLine;
        uint64_t startDot;
        uint64_t retraceFrame;
    };
    const Case cases[] = {{0, 0, 1}, {300, 100, 1}, {411, 0, 1}, {414, 10, 2}, {448, 899, 2}};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        StatusReadLog log;
        machine.addObserver(&log);
        machine.advanceTo(dotStartNs(dotIndex(1, testCase.startLine, testCase.startDot)));

        waitForRetraceStart(machine);

        ASSERT_FALSE(log.reads.empty());
        const StatusRead last = log.reads.back();
        EXPECT_EQ(last.timeNs, retraceStartNs(testCase.retraceFrame)) << "from line " << testCase.startLine;
        EXPECT_NE(last.value & kRetraceBit, 0);
        const uint64_t linesWaited = (testCase.retraceFrame - 1) * kLinesPerFrame + 412 - testCase.startLine;
        EXPECT_LT(log.reads.size(), 6 * linesWaited + 20) << "from line " << testCase.startLine;
        EXPECT_EQ(machine.nowNs(), last.timeNs + machine.config().costs.portAccessNs);
    }
}

TEST(InputStatusPolling, AWaitStartedInsideTheRetraceReturnsAfterOneRead) {
    const uint64_t startLines[] = {412, 413};
    for (const uint64_t line : startLines) {
        pc::Machine machine;
        StatusReadLog log;
        machine.addObserver(&log);
        const uint64_t startNs = dotStartNs(dotIndex(1, line, 100));
        machine.advanceTo(startNs);

        waitForRetraceStart(machine);

        ASSERT_EQ(log.reads.size(), 1u) << "line " << line;
        EXPECT_EQ(log.reads[0].timeNs, startNs);
    }
}

TEST(InputStatusPolling, WaitingForTheEndAndThenTheStartMeetsBothEdges) {
    pc::Machine machine;
    StatusReadLog log;
    machine.addObserver(&log);
    machine.advanceTo(dotStartNs(dotIndex(1, 412, 300)));

    waitForRetraceEnd(machine);
    EXPECT_EQ(log.reads.back().timeNs, retraceEndNs(1));
    waitForRetraceStart(machine);
    EXPECT_EQ(log.reads.back().timeNs, retraceStartNs(2));
}

// The retrace begins while one of the loop's reads spends its microsecond,
// so the next read already falls inside it: the loop must end there, not
// be taken on to the end of that retrace and a whole frame more. Each case
// puts the edge after a different read of the loop.
TEST(InputStatusPolling, AWaitEndsInTheRetraceThatBeginsBetweenTwoOfItsReads) {
    for (uint64_t readsBefore = 1; readsBefore <= 12; ++readsBefore) {
        pc::Machine machine;
        StatusReadLog log;
        machine.addObserver(&log);
        machine.advanceTo(retraceStartNs(1) - readsBefore * 1000 + 500);

        waitForRetraceStart(machine);

        ASSERT_FALSE(log.reads.empty());
        EXPECT_GE(log.reads.back().timeNs, retraceStartNs(1)) << readsBefore << " reads before the edge";
        EXPECT_LT(log.reads.back().timeNs, retraceEndNs(1)) << readsBefore << " reads before the edge";
    }
}

void waitForDisplayEnabled(pc::Machine& machine) {
    while ((machine.readPort(kInputStatusPort) & kDisplayDisabledBit) != 0) {
    }
}

void waitForBlanking(pc::Machine& machine) {
    while ((machine.readPort(kInputStatusPort) & kDisplayDisabledBit) == 0) {
    }
}

uint64_t lineStartNs(uint64_t frame, uint64_t line) { return dotStartNs(dotIndex(frame, line, 0)); }
uint64_t blankingStartNs(uint64_t frame, uint64_t line) { return dotStartNs(dotIndex(frame, line, 720)); }

// Bit 0 is set whenever the display is not enabled: from dot 720 of each
// displayed line to the end of it, and through the vertical blank (lines
// 400-448). A loop on it ends at its next edge, within a line, as on a VGA.
TEST(InputStatusPolling, AWaitOnTheBlankingBitEndsAtItsNextEdge) {
    struct Case {
        const char* wait;
        uint64_t startLine;
        uint64_t startDot;
        uint64_t endFrame;
        uint64_t endLine;
        bool endsInBlanking;
    };
    const Case cases[] = {
        {"blanking, from the start of a line", 100, 0, 1, 100, true},
        {"blanking, from just before it", 250, 700, 1, 250, true},
        {"blanking, from the last displayed line", 399, 10, 1, 399, true},
        {"display, from a horizontal blank", 100, 750, 1, 101, false},
        {"display, from the vertical blank", 405, 0, 2, 0, false},
        {"display, from inside the retrace", 412, 400, 2, 0, false},
        {"display, from the frame's last line", 448, 100, 2, 0, false},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        StatusReadLog log;
        machine.addObserver(&log);
        machine.advanceTo(dotStartNs(dotIndex(1, testCase.startLine, testCase.startDot)));

        (testCase.endsInBlanking ? waitForBlanking : waitForDisplayEnabled)(machine);

        ASSERT_FALSE(log.reads.empty());
        const uint64_t edgeNs = testCase.endsInBlanking ? blankingStartNs(testCase.endFrame, testCase.endLine)
                                                        : lineStartNs(testCase.endFrame, testCase.endLine);
        // Met by the first read at or after the edge: at it once the loop
        // has been taken there, within a read's 1 us when the edge is near.
        EXPECT_GE(log.reads.back().timeNs, edgeNs) << testCase.wait;
        EXPECT_LT(log.reads.back().timeNs, edgeNs + machine.config().costs.portAccessNs) << testCase.wait;
        EXPECT_LT(log.reads.size(), 20u) << testCase.wait;
    }
}

// Two loops back to back, with nothing in between: the second waits for a
// value the first has already seen, so that value must not be skipped.
TEST(InputStatusPolling, LoopsBackToBackEachMeetTheirOwnEdge) {
    pc::Machine machine;
    StatusReadLog log;
    machine.addObserver(&log);
    machine.advanceTo(lineStartNs(1, 200));

    waitForBlanking(machine);
    EXPECT_EQ(log.reads.back().timeNs, blankingStartNs(1, 200));
    waitForDisplayEnabled(machine);
    EXPECT_EQ(log.reads.back().timeNs, lineStartNs(1, 201));
    waitForBlanking(machine);
    EXPECT_EQ(log.reads.back().timeNs, blankingStartNs(1, 201));
}

// With the frame's timing alone, bit 0 shows the vertical blank and nothing
// of the horizontal one; bit 3 is the retrace as with every edge.
TEST(InputStatusFrameOnly, BitsAtBeamPositionsAcrossAFrame) {
    struct Case {
        uint64_t line;
        uint64_t dot;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, 10, 0x00},    {100, 700, 0x00},  // displayed
        {100, 730, 0x00}, {399, 899, 0x00},  // where the horizontal blank was
        {400, 0, 0x01},   {400, 100, 0x01},  // the vertical blank
        {411, 890, 0x01}, {412, 5, 0x09},    // retrace starts
        {413, 890, 0x09}, {414, 5, 0x01},    // and ends after two lines
        {448, 899, 0x01},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        machine.vga().setStatusTiming(pc::vga::StatusTiming::FrameOnly);
        const uint64_t dots = dotIndex(1, testCase.line, testCase.dot);
        machine.advanceTo((dots * 1'000'000'000 + kDotClockHz / 2) / kDotClockHz);
        EXPECT_EQ(sampleStatus(machine), testCase.expected) << "line " << testCase.line << " dot " << testCase.dot;
    }
}

// Waits for the retrace, its end and the next ends at the same read, at the
// same time, whichever timing the register shows; without the horizontal
// blanking's edges to meet they take a few reads an edge of the frame's
// (at most seven edges here) instead of a few a line.
TEST(InputStatusFrameOnly, AWaitForRetraceEndsWhereItDoesWithEveryEdgeInAFewReads) {
    const struct {
        uint64_t startLine;
        uint64_t startDot;
    } starts[] = {{0, 0}, {300, 100}, {399, 800}, {405, 0}, {411, 0}, {412, 100}, {414, 10}, {448, 899}};
    for (const auto& start : starts) {
        uint64_t endNs[2] = {};
        uint64_t lastReadNs[2] = {};
        std::size_t reads[2] = {};
        const pc::vga::StatusTiming timings[] = {pc::vga::StatusTiming::EveryEdge, pc::vga::StatusTiming::FrameOnly};
        for (std::size_t index = 0; index < 2; ++index) {
            pc::Machine machine;
            machine.vga().setStatusTiming(timings[index]);
            StatusReadLog log;
            machine.addObserver(&log);
            machine.advanceTo(dotStartNs(dotIndex(1, start.startLine, start.startDot)));

            waitForRetraceStart(machine);
            waitForRetraceEnd(machine);
            waitForRetraceStart(machine);

            ASSERT_FALSE(log.reads.empty());
            endNs[index] = machine.nowNs();
            lastReadNs[index] = log.reads.back().timeNs;
            reads[index] = log.reads.size();
        }
        EXPECT_EQ(endNs[1], endNs[0]) << "from line " << start.startLine;
        EXPECT_EQ(lastReadNs[1], lastReadNs[0]) << "from line " << start.startLine;
        EXPECT_LE(reads[1], 30u) << "from line " << start.startLine;
        EXPECT_GT(reads[0], 200u) << "from line " << start.startLine;
    }
}

// Reading 0x3DA returns the attribute controller to its index state, so the
// next write to 0x3C0 is an index even after an index write left it
// expecting data.
TEST(InputStatusRegister, AReadResetsTheAttributeControllerFlipFlop) {
    pc::Machine machine;
    sampleStatus(machine);
    machine.writePort(0x3C0, 0x20 | 0x06);  // index 6, then no data
    sampleStatus(machine);
    machine.writePort(0x3C0, 0x20 | 0x07);  // an index again, not data for 6
    machine.writePort(0x3C0, 0x3F);
    EXPECT_EQ(machine.vga().attributeRegister(0x06), 0x14);
    EXPECT_EQ(machine.vga().attributeRegister(0x07), 0x3F);
}

}  // namespace
