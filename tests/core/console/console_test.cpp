/*
 * Each test runs console routines inside a program on an emulated PC, through the fixture's
 * runRoutine, and afterwards reads that PC's text memory, attributes, cursor, vectors and mode to
 * see what they did. Columns run from 1 to 80 and rows from 1 to 25, as the routines count them.
 * State a test needs, such as the text attribute or the cursor, is set inside the same routine as
 * the call it is for. Several tests lean on the text of the power-on screen, saved beforehand, to
 * tell whether the screen has scrolled.
 */
#include "core/console/console.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/video/video_access.h"
#include "support/player_fixture.h"

namespace {

using testing_support::PlayerTest;

core::ShortString shortString(const char* text) {
    core::ShortString result{};
    // The length is kept in one byte, so a text must be shorter than 256 characters; at 256 it
    // would wrap to 0 and nothing would be copied.
    result.length = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(result.chars, text, result.length);
    return result;
}

class ConsoleTest : public PlayerTest {};

TEST_F(ConsoleTest, GotoXYOffScreenLeavesTheCursorWhereItWas) {
    struct Case {
        uint8_t column;
        uint8_t row;
    };
    // Each edge is passed by one on its own (column 0, column 81, row 0, row 26), then both by
    // far.
    for (const Case position : {Case{0, 5}, Case{81, 5}, Case{5, 0}, Case{5, 26}, Case{255, 255}}) {
        runRoutine([&] {
            // A valid move first, so that a refused one has a known place to leave the cursor at.
            core::gotoXY(10, 12);
            core::gotoXY(position.column, position.row);
        });
        EXPECT_EQ(cursor(), std::make_pair(10, 12)) << int(position.column) << "," << int(position.row);
    }
}

TEST_F(ConsoleTest, GotoXYReachesTheCorners) {
    runRoutine([] { core::gotoXY(80, 25); });
    EXPECT_EQ(cursor(), std::make_pair(80, 25));
    runRoutine([] { core::gotoXY(1, 1); });
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

// From column 51 there is room for 30 characters (51 to 80), so the last 3 of the 33 land in
// columns 1 to 3 of row 24 and the cursor stops at column 4.
TEST_F(ConsoleTest, WritePastColumn80GoesOnAtTheNextRowWithoutScrolling) {
    const std::string text = "  Jump on [ENTER] to Continue... ";
    ASSERT_EQ(text.size(), 33u);
    // Row 1 as the power-on screen left it; a scroll would put row 2's text in its place.
    const std::string firstRow = textAt(1, 1, 13);
    runRoutine([&] {
        core::textAttr = 0x1E;
        core::gotoXY(51, 23);
        core::write(shortString(text.c_str()));
    });
    EXPECT_EQ(textAt(51, 23, 30), text.substr(0, 30));
    EXPECT_EQ(textAt(1, 24, 3), text.substr(30));
    EXPECT_EQ(attributeAt(80, 23), 0x1E);
    EXPECT_EQ(attributeAt(3, 24), 0x1E);
    EXPECT_EQ(textAt(1, 1, 13), firstRow) << "the screen scrolled";
    EXPECT_EQ(cursor(), std::make_pair(4, 24));
}

// A write that ends exactly at column 80 of row 25 scrolls at once: the
// cursor is left after the last character, which after column 80 is column
// 1 of the next row, and on row 25 that row is there only once the screen
// has moved up (the console's cursor has no column 81 to wait on, as a
// BIOS teletype write has none).
TEST_F(ConsoleTest, AWriteEndingAtTheBottomRightCornerScrollsAtOnce) {
    const std::string thirdRow = textAt(1, 3, 17);  // the power-on screen's command line
    // A blank row would match another blank row and prove no scroll, so the saved text has to hold
    // something.
    ASSERT_NE(thirdRow, std::string(17, ' '));
    runRoutine([] {
        core::textAttr = 0x1E;
        // Ten characters from column 71 fill columns 71 to 80 exactly.
        core::gotoXY(71, 25);
        core::write(shortString("0123456789"));
    });
    EXPECT_EQ(textAt(71, 24, 10), "0123456789");
    EXPECT_EQ(textAt(1, 2, 17), thirdRow) << "the screen moved up one row";
    // The row that scrolls in has to be blank in the attribute in use at the time, right across
    // its width.
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(characterAt(column, 25), ' ');
        ASSERT_EQ(attributeAt(column, 25), 0x1E);
    }
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, LineEndOnTheBottomRowScrollsWithTheTextAttribute) {
    const std::string secondRow = textAt(1, 3, 17);  // the power-on screen's command line
    runRoutine([] {
        core::textAttr = 0x1E;
        core::gotoXY(1, 25);
        core::write(shortString("bottom"));
        // An empty text leaves only the line end, which is what has to scroll here: "bottom"
        // itself stops at column 6.
        core::writeLine(shortString(""));
    });
    EXPECT_EQ(textAt(1, 24, 6), "bottom");
    EXPECT_EQ(textAt(1, 2, 17), secondRow);
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(characterAt(column, 25), ' ');
        ASSERT_EQ(attributeAt(column, 25), 0x1E);
    }
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, WriteLineAboveTheBottomMovesToTheNextRow) {
    runRoutine([] {
        core::gotoXY(7, 4);
        core::writeLine(shortString("abc"));
    });
    EXPECT_EQ(textAt(7, 4, 3), "abc");
    EXPECT_EQ(cursor(), std::make_pair(1, 5));
}

TEST_F(ConsoleTest, ClearScreenFillsWithSpacesInTheTextAttribute) {
    runRoutine([] {
        core::textAttr = 0x4F;
        core::clearScreen();
    });
    // All 2000 cells are looked at, so a clear that stops a row or a column short fails.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(characterAt(column, row), ' ');
            ASSERT_EQ(attributeAt(column, row), 0x4F);
        }
    }
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleTest, InitConsoleTakesTheAttributeUnderTheCursorWithoutBlink) {
    // The power-on cursor stands at column 1 of row 4.
    machine.memory().write8(pc::kTextMemoryStart + (3 * 80) * 2 + 1, 0x9E);
    uint8_t attribute = 0;
    runRoutine([&] {
        core::initConsole();
        attribute = core::textAttr;
    });
    // 0x9E has bit 7, the blink bit, set; without it 0x1E is left.
    EXPECT_EQ(attribute, 0x1E);
}

TEST_F(ConsoleTest, InitConsoleReturnsAGraphicsModeToText) {
    hw::RegisterSet registers;
    // AH 0 asks the video BIOS to set a mode, and AL 0x13 is the 320x200 graphics mode.
    registers.ax = 0x0013;
    machine.softwareInterrupt(0x10, registers);
    runRoutine([] { core::initConsole(); });
    EXPECT_EQ(machine.memory().read8(pc::bios::kVideoMode), 0x03);
}

TEST_F(ConsoleTest, DelayIsThatManyMillisecondsOfEmulatedTime) {
    for (const uint16_t milliseconds : {uint16_t{0}, uint16_t{1}, uint16_t{15}, uint16_t{65535}}) {
        // Loaded by hand, so that the clock can be read between the load and the routine and the
        // load's own time does not count.
        load();
        const uint64_t before = machine.nowNs();
        machine.runRoutine([&] { core::delay(milliseconds); });
        // The match is exact: 65535 ms must be 65,535,000,000 ns, which no longer fits in 32 bits.
        EXPECT_EQ(machine.nowNs() - before, milliseconds * 1'000'000ull);
    }
}

TEST_F(ConsoleTest, PendingIoErrorEndsTheProgramWithARuntimeError) {
    const hw::FarAddress originalBreakVector = machine.readInterruptVector(0x1B);
    const pc::RunResult result = runRoutine([] {
        core::initConsole();
        core::maskKeyboardLine();
        // The line is masked just before, so finding it enabled at the end shows that the exit
        // procedure was called.
        core::exitProcedure = &core::unmaskKeyboardLine;
        // Puts the report at a known place, the start of row 10.
        core::gotoXY(1, 10);
        core::ioResult = 105;
        core::checkIoResult();
    });
    EXPECT_EQ(result.outcome, pc::RunOutcome::Exited);
    EXPECT_EQ(result.exitCode, 105);
    // "Runtime error 105 at 1010:XXXX." with the place of the call in the
    // program's code segment.
    const std::string report = textAt(1, 10, 32);
    EXPECT_EQ(report.substr(0, 26), "Runtime error 105 at 1010:") << report;
    // The fixed part takes 26 characters, so the first character that is no hex digit stands at 30
    // only if the offset has exactly four digits.
    EXPECT_EQ(report.find_first_not_of("0123456789ABCDEF", 26), 30u) << report;
    EXPECT_EQ(report.substr(30), ". ") << report;
    EXPECT_TRUE(machine.pic().lineEnabled(pc::Pic::kKeyboardLine)) << "the exit procedure did not run";
    const hw::FarAddress breakVector = machine.readInterruptVector(0x1B);
    EXPECT_EQ(breakVector.segment, originalBreakVector.segment);
    EXPECT_EQ(breakVector.offset, originalBreakVector.offset);
}

TEST_F(ConsoleTest, CheckIoResultWithoutErrorDoesNothing) {
    const pc::RunResult result = runRoutine([] { core::checkIoResult(); });
    EXPECT_EQ(result.outcome, pc::RunOutcome::Returned);
    // With no error pending, the check must not reach a port or an interrupt.
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ConsoleTest, InitConsoleTakesOverCtrlBreakUntilExit) {
    const hw::FarAddress original = machine.readInterruptVector(0x1B);
    hw::FarAddress during{};
    const pc::RunResult result = runRoutine([&] {
        core::initConsole();
        // Read while the program still runs, since the exit puts the old vector back.
        during = hw::readInterruptVector(0x1B);
        core::exitProgram(7);
    });
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(during.segment, pc::Machine::kProgramCodeSegment);
    EXPECT_EQ(machine.readInterruptVector(0x1B).offset, original.offset);
    EXPECT_EQ(machine.readInterruptVector(0x1B).segment, original.segment);
}

}  // namespace
