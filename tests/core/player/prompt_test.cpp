/*
 * Runs the prompt loop on an emulated PC and checks each frame it drew against a model of the
 * motion and colours. A test schedules its key bytes, sets the start colour and the prompt row,
 * and runs the loop until Enter ends it. The recorder logs interrupts and text memory writes on
 * the way, and frames() then cuts that log into one record for each drawing of the prompt. Two
 * tests need no frames: rows that draw nothing, and keys other than Enter.
 */
#include "core/player/prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/player/presentation.h"
#include "support/player_fixture.h"

namespace {

using testing_support::PlayerTest;
using testing_support::RecordedEvent;

// What one frame of the prompt drew: where, and in which attribute.
struct PromptFrame {
    int column = 0;  // 1-based
    int row = 0;
    uint8_t attribute = 0;
    std::vector<RecordedEvent> textWrites;
};

class PromptTest : public PlayerTest {
protected:
    PromptTest() { recorder.recordTextWrites = true; }

    // Runs the prompt loop on a row, with Enter pressed after the given time.
    pc::RunResult runPrompt(uint8_t promptRow, uint64_t enterAfterNs) {
        // Has to come before the run: the loop ends only on Enter, and the delay counts from its
        // first keyboard read.
        pressEnterAfterFirstKeyboardRead(enterAfterNs);
        return runRoutine([promptRow] {
            core::textAttr = 15;
            core::optionsCopy[3] = promptRow;
            core::runPromptLoop();
        });
    }

    // A frame starts with the cursor placement (INT 10h AH=02) that comes
    // just before the console's cursor read (AH=03) of the write.
    std::vector<PromptFrame> frames() const {
        std::vector<PromptFrame> result;
        const auto& events = recorder.events;
        for (std::size_t i = 0; i + 1 < events.size(); ++i) {
            const RecordedEvent& event = events[i];
            if (event.kind == RecordedEvent::Kind::Interrupt && event.interrupt == 0x10 &&
                (event.registers.ax >> 8) == 0x02 && events[i + 1].kind == RecordedEvent::Kind::Interrupt &&
                (events[i + 1].registers.ax >> 8) == 0x03) {
                PromptFrame frame;
                // DL and DH count from 0, so DX = 0x0B01 gives column 2, row 12.
                frame.column = (event.registers.dx & 0xFF) + 1;
                frame.row = (event.registers.dx >> 8) + 1;
                result.push_back(frame);
            } else if (event.kind == RecordedEvent::Kind::TextWrite && !result.empty()) {
                // With one write already stored, this is the second: the attribute byte of the
                // first cell, as a cell's character is written before its colour.
                if (result.back().textWrites.size() == 1) {
                    result.back().attribute = event.value;
                }
                result.back().textWrites.push_back(event);
            }
        }
        return result;
    }
};

// About 70 frames a second: 1,000,000,000 / 14,268,000 is 70.09.
constexpr uint64_t kFrameNs = 14'268'000;

// Frames count from 1. The text goes right for 50 frames and left for 50: frame 50 gives 50 + 1 =
// 51, frame 51 gives 101 - 51 = 50, frame 100 gives 1, and frame 101 starts the next period at 2.
int expectedColumn(int frame) {
    const int inPeriod = (frame - 1) % 100 + 1;
    return inPeriod <= 50 ? inPeriod + 1 : 101 - inPeriod;
}

// Only the first 16 frames stand apart. Frames 17 to 45 already run the cycle of 29 that the
// modulo repeats from 46: 5 frames of 7, 5 of 15, 5 of 7 and 14 of 8. Frame 75 gives (75 - 46) %
// 29 = 0, so it is 7 again.
uint8_t expectedAttribute(int frame) {
    if (frame <= 5) return 15;
    if (frame <= 16) return 8;
    if (frame <= 21) return 7;
    if (frame <= 26) return 15;
    if (frame <= 31) return 7;
    if (frame <= 45) return 8;
    const int inCycle = (frame - 46) % 29;
    if (inCycle < 5) return 7;
    if (inCycle < 10) return 15;
    if (inCycle < 15) return 7;
    return 8;
}

TEST_F(PromptTest, TheTextBouncesOneColumnAFrameAndPulsesInItsColourCycle) {
    runPrompt(12, 240 * kFrameNs);
    const std::vector<PromptFrame> drawn = frames();
    ASSERT_GE(drawn.size(), 230u);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const int frame = static_cast<int>(i) + 1;
        ASSERT_EQ(drawn[i].row, 12) << "frame " << frame;
        ASSERT_EQ(drawn[i].column, expectedColumn(frame)) << "frame " << frame;
        ASSERT_EQ(drawn[i].attribute, expectedAttribute(frame)) << "frame " << frame;
    }
    // The turning points.
    EXPECT_EQ(drawn[0].column, 2);
    EXPECT_EQ(drawn[49].column, 51);
    EXPECT_EQ(drawn[50].column, 50);
    EXPECT_EQ(drawn[99].column, 1);
    EXPECT_EQ(drawn[100].column, 2);
}

TEST_F(PromptTest, TextDrawnPastColumn80WrapsIntoTheRowBelow) {
    runPrompt(23, 60 * kFrameNs);
    const std::vector<PromptFrame> drawn = frames();
    ASSERT_GE(drawn.size(), 55u);
    struct Case {
        int frame;
        std::string tail;  // what lands in columns 1.. of row 24
    };
    // The text is 33 cells long, so from column 48 (frame 47) it ends exactly in column 80. Frame
    // 48 sends its last cell, a space, over the edge; frame 50, at the turning point 51, sends
    // three, and the way back takes them off again.
    const Case cases[] = {{47, ""}, {48, " "}, {49, ". "}, {50, ".. "}, {51, ". "}, {52, " "}, {53, ""}};
    for (const Case& c : cases) {
        std::string tail;
        for (const RecordedEvent& write : drawn[static_cast<std::size_t>(c.frame - 1)].textWrites) {
            const int offset = write.port;
            // For a text write, port holds the byte offset in text memory. A row is 160 bytes, so
            // row 24 starts at 3680, and even offsets are characters.
            if (offset >= 23 * 160 && offset % 2 == 0) {
                ASSERT_LT(offset, 23 * 160 + 6) << "frame " << c.frame << " reached past column 3 of row 24";
                tail += static_cast<char>(write.value);
            }
        }
        EXPECT_EQ(tail, c.tail) << "frame " << c.frame << " at column " << drawn[static_cast<std::size_t>(c.frame - 1)].column;
    }
    // Row 25 is never written and nothing scrolls.
    for (const PromptFrame& frame : drawn) {
        for (const RecordedEvent& write : frame.textWrites) {
            ASSERT_LT(write.port, 24 * 160);
        }
    }
    for (const RecordedEvent& call : recorder.interrupts(0x10)) {
        EXPECT_NE(call.registers.ax >> 8, 0x06) << "the screen scrolled";
    }
}

TEST_F(PromptTest, TheTextLeavesATrailOfSpaces) {
    // A row of stars the text passes over.
    for (int column = 0; column < 80; ++column) {
        machine.memory().write8(pc::kTextMemoryStart + (11 * 80 + static_cast<uint32_t>(column)) * 2, '*');
    }
    runPrompt(12, 110 * kFrameNs);
    const std::vector<PromptFrame> drawn = frames();
    ASSERT_GE(drawn.size(), 100u) << "a sweep right and back";
    // The last frame's text stands at its column; every other cell of the
    // row was covered at some point (columns 1 to 51 + 32) and holds a space.
    const std::string prompt(reinterpret_cast<const char*>(core::promptText.chars), core::promptText.length);
    const int last = drawn.back().column;
    for (int column = 1; column <= 80; ++column) {
        const bool inText = column >= last && column < last + 33;
        EXPECT_EQ(characterAt(column, 12), inText ? prompt[static_cast<std::size_t>(column - last)] : ' ')
            << "column " << column << ", last drawn at " << last;
    }
    // From column 51 the text runs 3 cells past column 80, so the sweep leaves spaces at the start
    // of row 13 too.
    EXPECT_EQ(textAt(1, 13, 3), "   ");
}

TEST_F(PromptTest, OutOfRangeRowsDrawNothingAndStillEndOnEnter) {
    // Row 23 still draws, as the wrapping test shows, so 24 is the first value past the range.
    for (const uint8_t row : {uint8_t{0}, uint8_t{24}, uint8_t{255}}) {
        // A machine for each row, so that the events and cursor state of one run cannot count in
        // the next.
        pc::Machine fresh;
        testing_support::EventRecorder events;
        events.recordTextWrites = true;
        fresh.addObserver(&events);
        const uint8_t enter[] = {0x1C};
        fresh.keyboard().scheduleBytesAfterFirstRead(500'000'000, enter);
        fresh.load(app::playerProgram());
        uint8_t attribute = 0;
        const pc::RunResult result = fresh.runRoutine([&] {
            core::textAttr = 15;
            core::optionsCopy[3] = row;
            core::runPromptLoop();
            attribute = core::textAttr;
        });
        EXPECT_EQ(result.outcome, pc::RunOutcome::Returned) << int(row);
        EXPECT_GE(result.endNs, 500'000'000u) << int(row);
        EXPECT_EQ(attribute, 15) << int(row);
        for (const RecordedEvent& event : events.events) {
            ASSERT_NE(event.kind, RecordedEvent::Kind::TextWrite) << int(row);
            if (event.kind == RecordedEvent::Kind::PortRead) {
                ASSERT_EQ(event.port, 0x60) << "no retrace wait without a prompt line";
            }
        }
        EXPECT_EQ(fresh.vga().crtcRegister(0x0A) & 0x20, 0x20) << "the cursor is hidden all the same";
    }
}

TEST_F(PromptTest, OnlyTheEnterMakeCodeEndsTheWait) {
    const uint8_t release[] = {0x9C};
    const uint8_t escape[] = {0x01, 0x81};
    const uint8_t enter[] = {0x1C};
    // 0x9C is Enter's make code 0x1C with the release bit 7 set, and Escape comes as make and
    // release. Neither may end the loop, so it has to last until the third schedule.
    machine.keyboard().scheduleBytesAfterFirstRead(100'000'000, release);
    machine.keyboard().scheduleBytesAfterFirstRead(200'000'000, escape);
    machine.keyboard().scheduleBytesAfterFirstRead(700'000'000, enter);
    uint64_t firstRead = 0;
    // The schedules count from the first read of port 0x60, so the length of the wait has to be
    // measured from there.
    testing_support::FirstReadHook hook(0x60, [&] { firstRead = machine.nowNs(); });
    machine.addObserver(&hook);
    const pc::RunResult result = runRoutine([] {
        core::textAttr = 15;
        core::optionsCopy[3] = 5;
        core::runPromptLoop();
    });
    EXPECT_EQ(result.outcome, pc::RunOutcome::Returned);
    EXPECT_GE(result.endNs - firstRead, 700'000'000u);
    EXPECT_LT(result.endNs - firstRead, 700'000'000u + 2 * kFrameNs);
}

}  // namespace
