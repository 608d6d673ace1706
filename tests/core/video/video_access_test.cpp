/*
 * Checks the video, palette, keyboard mask and cursor routines by the exact port accesses and BIOS
 * or DOS calls they make, and by the state the emulated hardware is left in. Each test runs a
 * routine on the machine, then takes the port events or interrupts from the recorder and compares
 * them in order. Times are stripped from port events except in the retrace test, where the time is
 * the point. Tests that run more than one routine either copy the record first or clear it between
 * runs, since it goes on growing.
 */
#include "core/video/video_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/console/console.h"
#include "support/player_fixture.h"

namespace {

using testing_support::in;
using testing_support::out;
using testing_support::PlayerTest;
using testing_support::RecordedEvent;

// Port accesses without their times.
std::vector<RecordedEvent> untimed(std::vector<RecordedEvent> events) {
    // Works on its own copy, so the recorder's events keep their times. With the time at 0, an
    // event can be compared whole with one made by in or out.
    for (RecordedEvent& event : events) {
        event.timeNs = 0;
    }
    return events;
}

class VideoAccessTest : public PlayerTest {};

TEST_F(VideoAccessTest, ReadPaletteSetsTheMaskAndIndexThenReads768Bytes) {
    core::Palette palette{};
    runRoutine([&] { core::readPalette(palette); });
    const std::vector<RecordedEvent> events = untimed(recorder.portEvents());
    // Two writes, then 256 entries of three bytes. The index is sent once because the DAC moves on
    // by itself after each third byte.
    ASSERT_EQ(events.size(), 770u);
    EXPECT_EQ(events[0], out(0x3C6, 0xFF));
    EXPECT_EQ(events[1], out(0x3C7, 0x00));
    for (std::size_t i = 2; i < events.size(); ++i) {
        ASSERT_EQ(events[i].kind, RecordedEvent::Kind::PortRead);
        ASSERT_EQ(events[i].port, 0x3C9);
    }
    // Mode 3's palette: colour 6 is brown (entry 0x14 = 2A,15,00), entry 63 white.
    EXPECT_EQ(palette.bytes[0x14 * 3 + 0], 0x2A);
    EXPECT_EQ(palette.bytes[0x14 * 3 + 1], 0x15);
    EXPECT_EQ(palette.bytes[0x14 * 3 + 2], 0x00);
    EXPECT_EQ(palette.bytes[63 * 3 + 2], 0x3F);
    // Entry 64 is the first past the 64 colours that mode 3 sets up, so it is still black.
    EXPECT_EQ(palette.bytes[64 * 3], 0x00);
}

TEST_F(VideoAccessTest, WritePaletteSendsEveryByteAsStored) {
    core::Palette palette{};
    for (int i = 0; i < 768; ++i) {
        // The product wraps at 256 and often exceeds 63. Byte 10 is 70 and must go out as 70, not
        // cut to six bits (6) by the routine.
        palette.bytes[i] = static_cast<uint8_t>(i * 7);
    }
    // Any value but 0xFF will do, so that the routine's write to the mask can be seen to take
    // effect.
    machine.vga().dac().setPixelMask(0x0F);
    runRoutine([&] { core::writePalette(palette); });
    const std::vector<RecordedEvent> events = untimed(recorder.portEvents());
    ASSERT_EQ(events.size(), 770u);
    EXPECT_EQ(events[0], out(0x3C6, 0xFF));
    EXPECT_EQ(events[1], out(0x3C8, 0x00));
    for (int i = 0; i < 768; ++i) {
        ASSERT_EQ(events[static_cast<std::size_t>(i) + 2], out(0x3C9, static_cast<uint8_t>(i * 7)));
    }
    EXPECT_EQ(machine.vga().dac().pixelMask(), 0xFF);
    // The DAC keeps six bits of each.
    EXPECT_EQ(machine.vga().dac().entry(1).red, (3 * 7) & 0x3F);
    EXPECT_EQ(palette.bytes[3], 21) << "the caller's palette changed";
}

TEST_F(VideoAccessTest, BlackOutPaletteWritesEachEntryOnItsOwn) {
    machine.vga().dac().setPixelMask(0x3F);
    core::Palette after{};
    runRoutine([&] { core::blackOutPalette(); });
    const std::vector<RecordedEvent> events = untimed(recorder.portEvents());
    ASSERT_EQ(events.size(), 1024u);
    for (int entry = 0; entry < 256; ++entry) {
        // Four events belong to each entry, the index and three zeros, so entry 2 takes events 8
        // to 11.
        const auto at = static_cast<std::size_t>(entry) * 4;
        ASSERT_EQ(events[at], out(0x3C8, static_cast<uint8_t>(entry)));
        ASSERT_EQ(events[at + 1], out(0x3C9, 0));
        ASSERT_EQ(events[at + 2], out(0x3C9, 0));
        ASSERT_EQ(events[at + 3], out(0x3C9, 0));
    }
    // Must come before the read below, because readPalette sets the mask to 0xFF.
    EXPECT_EQ(machine.vga().dac().pixelMask(), 0x3F);
    machine.runRoutine([&] { core::readPalette(after); });
    for (const uint8_t value : after.bytes) {
        ASSERT_EQ(value, 0);
    }
}

TEST_F(VideoAccessTest, CrtcRegistersAreWrittenWholeThroughTheIndexPort) {
    runRoutine([] {
        core::setMaxScanLine(13);
        core::setPresetRowScan(7);
    });
    // No port read comes first: the value replaces the register whole and is not merged with the
    // bits already there.
    const std::vector<RecordedEvent> expected{out(0x3D4, 9), out(0x3D5, 0x0D), out(0x3D4, 8), out(0x3D5, 7)};
    EXPECT_EQ(untimed(recorder.portEvents()), expected);
    EXPECT_EQ(machine.vga().crtcRegister(9), 0x0D) << "the line compare bit 9 of mode 3's 0x4F is not kept";
}

TEST_F(VideoAccessTest, WaitRetraceReturnsAtTheStartOfRetraceOrAtOnceDuringIt) {
    load();
    const uint64_t retraceStart = pc::vga::timeOfLine(0, pc::vga::kRetraceStartLine);
    machine.runRoutine([] { core::waitRetrace(); });
    const std::vector<RecordedEvent> polls = recorder.portEvents();
    // At least two polls show that the wait began outside the retrace and had to go round.
    ASSERT_GE(polls.size(), 2u);
    EXPECT_EQ(polls.back().timeNs, retraceStart);
    EXPECT_EQ(polls.back().value & 0x08, 0x08);

    // Leaves only the second wait's polls to count. That wait starts where the first ended, inside
    // the same retrace, so its first poll already finds bit 3 set.
    recorder.events.clear();
    machine.runRoutine([] { core::waitRetrace(); });
    EXPECT_EQ(recorder.portEvents().size(), 1u) << "a wait inside the retrace must not wait for the next one";
}

TEST_F(VideoAccessTest, KeyboardLineMaskChangesBitOneOnly) {
    struct Case {
        uint8_t before;
        uint8_t masked;
        uint8_t unmasked;
    };
    // Masking ORs in 0x02 and unmasking clears it: 0xB8 becomes 0xBA and then 0xB8 again. The last
    // two cases start with the bit set and still end with it clear, so unmasking does not bring
    // back the state found.
    for (const Case c : {Case{0xB8, 0xBA, 0xB8}, Case{0x00, 0x02, 0x00}, Case{0xFF, 0xFF, 0xFD}, Case{0x02, 0x02, 0x00}}) {
        machine.pic().setMask(c.before);
        recorder.events.clear();
        runRoutine([] { core::maskKeyboardLine(); });
        EXPECT_EQ(machine.pic().mask(), c.masked);
        machine.runRoutine([] { core::unmaskKeyboardLine(); });
        EXPECT_EQ(machine.pic().mask(), c.unmasked);
        const std::vector<RecordedEvent> expected{in(0x21, c.before), out(0x21, c.masked), in(0x21, c.masked),
                                                  out(0x21, c.unmasked)};
        EXPECT_EQ(untimed(recorder.portEvents()), expected);
    }
}

TEST_F(VideoAccessTest, CursorShapesAreSetThroughTheBios) {
    runRoutine([] {
        core::hideCursor();
        core::showCursor();
    });
    const auto calls = recorder.interrupts(0x10);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].registers.ax, 0x0100);
    EXPECT_EQ(calls[0].registers.cx, 0x2020);
    EXPECT_EQ(calls[1].registers.ax, 0x0100);
    EXPECT_EQ(calls[1].registers.cx, 0x0607);
    for (const auto& call : calls) {
        // The OR is 0 only if each of these registers is 0.
        EXPECT_EQ(call.registers.bx | call.registers.dx | call.registers.bp | call.registers.es | call.registers.ds,
                  0);
    }
    EXPECT_EQ(machine.vga().crtcRegister(0x0A), 0x0D);
    EXPECT_EQ(machine.vga().crtcRegister(0x0B), 0x0E);
}

TEST_F(VideoAccessTest, ResetTextModePassesThroughMode13) {
    runRoutine([] { core::resetTextMode(); });
    const auto calls = recorder.interrupts(0x10);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].registers.ax, 0x0013);
    EXPECT_EQ(calls[1].registers.ax, 0x0003);
    EXPECT_EQ(machine.memory().read8(pc::bios::kVideoMode), 0x03);
}

TEST_F(VideoAccessTest, LoadFontSelectsPageSetsModeThreeThenLoadsTheGlyphs) {
    core::FontImage font{};
    for (int i = 0; i < 4096; ++i) {
        // Neighbouring glyphs start with different bytes (5 for code 0, 213 for code 1), so a font
        // loaded one code out of place would show.
        font.bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    }
    machine.vga().setCrtcRegister(0x0C, 0x10);  // a page other than 0
    runRoutine([&] { core::loadFont(font); });
    const auto calls = recorder.interrupts(0x10);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].registers.ax, 0x0500);
    EXPECT_EQ(calls[1].registers.ax, 0x0003);
    // The glyphs have to come after the mode set, which loads the BIOS's own font over whatever is
    // there.
    EXPECT_EQ(calls[2].registers.ax, 0x1110);
    // BH is 16 bytes a glyph and BL is font block 0; CX and DX ask for 256 glyphs from code 0.
    EXPECT_EQ(calls[2].registers.bx, 0x1000);
    EXPECT_EQ(calls[2].registers.cx, 0x0100);
    EXPECT_EQ(calls[2].registers.dx, 0x0000);
    EXPECT_EQ(calls[2].registers.es, pc::Machine::kProgramDataSegment);
    for (int code = 0; code < 256; ++code) {
        for (int line = 0; line < 16; ++line) {
            ASSERT_EQ(machine.vga().fontPlane()[code * 32 + line], font.bytes[code * 16 + line]) << code;
        }
    }
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 0x4F) << "a 16-line font keeps 16-line cells";
}

TEST_F(VideoAccessTest, InitVideoLayerSwitchesBreakCheckingOffAndFlushesTheKeyboard) {
    uint8_t attribute = 0;
    runRoutine([&] {
        core::initVideoLayer();
        attribute = core::textAttr;
    });
    const auto calls = recorder.interrupts(0x21);
    ASSERT_EQ(calls.size(), 2u);
    // Function 0x33 with AL 1 sets break checking from DL, where 0 is off. Only DL is compared, as
    // DH has no part in the call.
    EXPECT_EQ(calls[0].registers.ax, 0x3301);
    EXPECT_EQ(calls[0].registers.dx & 0xFF, 0x00);
    // Function 0x0C empties the keyboard buffer; AL 0 asks for no input call after it, so the
    // routine does not wait for a key.
    EXPECT_EQ(calls[1].registers.ax, 0x0C00);
    EXPECT_EQ(attribute, 15);
    EXPECT_FALSE(machine.dos().ctrlBreakChecking());
}

}  // namespace
