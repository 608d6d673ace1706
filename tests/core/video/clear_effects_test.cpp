/*
 * Checks the clear effects, the closing white flash and the timing of the paced effects on an
 * emulated PC. A test fills text memory and the palette, runs one effect, then compares the
 * recorded events, the memory, the cursor and the emulated clock with exact expectations. Where
 * the order of steps matters, a probe or read hook takes a snapshot in the middle of the run, for
 * example of the palette at the moment the screen is cleared. The last suite runs reveal and clear
 * effects through one table and groups their retrace waits by frame.
 */
#include "core/video/clear_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/console/console.h"
#include "core/video/reveal_effects.h"
#include "core/video/video_access.h"
#include "pc/vga/timing.h"
#include "support/player_fixture.h"
#include "support/screen_helpers.h"

namespace {

using testing_support::bytesOf;
using testing_support::crtcWrites;
using testing_support::DacBytes;
using testing_support::findEvent;
using testing_support::FirstReadHook;
using testing_support::isRetraceWait;
using testing_support::kindOf;
using testing_support::kScreenBytes;
using testing_support::onlyFrames;
using testing_support::PlayerTest;
using testing_support::readDac;
using testing_support::RecordedEvent;
using testing_support::retraceWaits;
using testing_support::rowByRowScrollPresets;
using testing_support::setDac;
using testing_support::testImage;
using testing_support::textMemory;

// 80 cells of two bytes, the character at the even offset and its attribute after it.
constexpr uint32_t kRowBytes = 160;

// A start palette unlike the power-on one and unlike black or white.
DacBytes unusualPalette() {
    DacBytes bytes{};
    // Entry 0 becomes 1, 7, 62 and entry 20 becomes 37, 35, 2. Blue stays between 2 and 62, so no
    // entry can be mistaken for black or for white, and a snapshot taken before or after a fade is
    // easy to tell apart.
    for (std::size_t i = 0; i < 256; ++i) {
        bytes[i * 3] = static_cast<uint8_t>((i * 5 + 1) % 64);
        bytes[i * 3 + 1] = static_cast<uint8_t>((i * 11 + 7) % 64);
        bytes[i * 3 + 2] = static_cast<uint8_t>(62 - (i * 3) % 61);
    }
    return bytes;
}

// The tests use 0 for black and 63, the largest six-bit DAC component, for white.
DacBytes filled(uint8_t value) {
    DacBytes bytes{};
    bytes.fill(value);
    return bytes;
}

// Calls back at chosen moments of a run, for snapshots of the machine.
class Probe : public pc::MachineObserver {
public:
    // Either callback may stay empty; the handlers test for that, since calling an empty
    // std::function throws.
    std::function<void(uint16_t port, uint8_t value)> portWrite;
    std::function<void(uint8_t number, const hw::RegisterSet& registers)> interrupt;

    void onPortWrite(uint64_t /*timeNs*/, uint16_t port, uint8_t value) override {
        if (portWrite) {
            portWrite(port, value);
        }
    }
    void onInterrupt(uint64_t /*timeNs*/, uint8_t number, const hw::RegisterSet& before) override {
        if (interrupt) {
            interrupt(number, before);
        }
    }
};

// BIOS video function 06h scrolls a window up, and a line count of zero in AL blanks the window
// instead. Comparing the whole of AX therefore picks out clears and passes over ordinary scrolls.
bool isScreenClear(const RecordedEvent& event) {
    return event.kind == RecordedEvent::Kind::Interrupt && event.interrupt == 0x10 && event.registers.ax == 0x0600;
}

class ClearEffectsTest : public PlayerTest {
protected:
    void putOnScreen(const core::ScreenImage& image) {
        for (uint32_t offset = 0; offset < kScreenBytes; ++offset) {
            machine.memory().write8(pc::kTextMemoryStart + offset, image.bytes[offset]);
        }
    }
    // Rows and columns count from 1. ASSERT leaves only this helper at the first wrong cell, which
    // saves up to 2,000 repeated failures, while the calling test carries on with its next check.
    void expectBlankScreen(uint8_t attribute) {
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                ASSERT_EQ(characterAt(column, row), ' ') << column << "," << row;
                ASSERT_EQ(attributeAt(column, row), attribute) << column << "," << row;
            }
        }
    }
};

// Five cells that show the signed comparison with the space, the rest of
// the screen spaces. Each cell's count of writes and the direction of its
// steps.
struct DissolveCell {
    uint16_t offset;
    uint8_t start;
    // The distance from the start character, read as a signed byte, to the space at 32. 0x7F is
    // 127 and needs 95 steps down, while 0x80 is -128 and needs 160 steps up.
    int writes;
    int step;
};
// Keep the offsets ascending and even. The expected writes of a pass are built in table order,
// which has to match the order in which the effect walks through memory, and odd offsets would hit
// attributes.
constexpr DissolveCell kDissolveCells[] = {
    {0, 0x00, 32, +1},      // column 1, row 1
    {158, 0x1F, 1, +1},     // column 80, row 1
    {1998, 0x7F, 95, -1},   // column 40, row 13
    {3840, 0x80, 160, +1},  // column 1, row 25: up through 0xFF, over to 0x00, on to the space
    {3998, 0xFF, 33, +1},   // column 80, row 25
};

TEST_F(ClearEffectsTest, DissolveStepsEveryCharacterTowardTheSpaceComparedAsSignedBytes) {
    for (uint32_t offset = 0; offset < kScreenBytes; offset += 2) {
        machine.memory().write8(pc::kTextMemoryStart + offset, ' ');
        // The attributes run 1, 4, 7 and so on, wrapping at 256, so an attribute that was
        // overwritten or moved to a neighbouring cell shows in the comparison at the end.
        machine.memory().write8(pc::kTextMemoryStart + offset + 1, static_cast<uint8_t>(offset / 2 * 3 + 1));
    }
    for (const DissolveCell& cell : kDissolveCells) {
        machine.memory().write8(pc::kTextMemoryStart + cell.offset, cell.start);
        machine.memory().write8(pc::kTextMemoryStart + cell.offset + 1u, 0x1F);
    }
    const std::vector<uint8_t> before = textMemory(machine, 0, kScreenBytes);
    recorder.recordTextWrites = true;
    load();
    const uint64_t startNs = machine.nowNs();
    machine.runRoutine([] { core::runClearEffect(kindOf(core::ClearKind::Dissolve)); });

    // Pass by pass, every cell not yet a space takes one step.
    std::vector<std::pair<uint16_t, uint8_t>> expected;
    // The slowest cell sets the number of passes, here 160 for the one that starts at 0x80.
    int passes = 0;
    for (const DissolveCell& cell : kDissolveCells) {
        passes = std::max(passes, cell.writes);
    }
    for (int pass = 1; pass <= passes; ++pass) {
        for (const DissolveCell& cell : kDissolveCells) {
            // A cell drops out once it has reached the space. Pass 1 writes five cells, pass 2
            // only four because 0x1F needed a single step, and from pass 96 on just the 0x80 cell
            // is left.
            if (pass <= cell.writes) {
                // The cast wraps modulo 256, so the cell starting at 0x80 reaches 0xFF on pass 127
                // and 0x00 on pass 128.
                expected.emplace_back(cell.offset, static_cast<uint8_t>(cell.start + pass * cell.step));
            }
        }
    }
    std::vector<std::pair<uint16_t, uint8_t>> written;
    for (const RecordedEvent& event : recorder.events) {
        if (event.kind == RecordedEvent::Kind::TextWrite) {
            // For a text write the event's port field carries the offset in text memory.
            written.emplace_back(event.port, event.value);
        } else if (event.kind != RecordedEvent::Kind::Frame) {
            // Frame events are let through because frames go by during the run. Anything else
            // fails, so Dissolve may neither wait for the retrace nor call the BIOS.
            ADD_FAILURE() << "a port access or interrupt, event kind " << static_cast<int>(event.kind);
        }
    }
    EXPECT_EQ(written, expected);

    std::vector<uint8_t> after = before;
    for (const DissolveCell& cell : kDissolveCells) {
        after[cell.offset] = ' ';
    }
    EXPECT_EQ(textMemory(machine, 0, kScreenBytes), after) << "the attributes or other cells changed";
    // One more pass finds nothing to change; each pass reads all 2,000 characters.
    const uint64_t byteNs = machine.config().costs.textByteAccessNs;
    // With 160 working passes and 321 writes this comes to 161 * 2000 + 321 = 322,321 byte
    // accesses. The exact match leaves no room for reading attributes or for rewriting cells that
    // are already spaces.
    EXPECT_EQ(machine.nowNs() - startNs, (static_cast<uint64_t>(passes + 1) * 2000 + expected.size()) * byteNs);
}

TEST_F(ClearEffectsTest, DissolveOfAScreenOfSpacesIsOnePassWithoutWrites) {
    for (uint32_t offset = 0; offset < kScreenBytes; offset += 2) {
        machine.memory().write8(pc::kTextMemoryStart + offset, ' ');
        machine.memory().write8(pc::kTextMemoryStart + offset + 1, static_cast<uint8_t>(offset));
    }
    recorder.recordTextWrites = true;
    load();
    const uint64_t startNs = machine.nowNs();
    machine.runRoutine([] { core::runClearEffect(kindOf(core::ClearKind::Dissolve)); });
    EXPECT_TRUE(onlyFrames(recorder.events));
    // Exactly one read for each character: the effect must look at the whole screen once to learn
    // that it is done.
    EXPECT_EQ(machine.nowNs() - startNs, 2000ull * machine.config().costs.textByteAccessNs);
}

TEST_F(ClearEffectsTest, FadeOutClearsWhileBlackAndPutsThePaletteBackAsRead) {
    const DacBytes start = unusualPalette();
    setDac(machine, start);
    putOnScreen(testImage());
    // A list rather than a single snapshot, so that the test can also tell that the screen was
    // cleared exactly once.
    std::vector<DacBytes> atClear;
    Probe probe;
    probe.interrupt = [&](uint8_t number, const hw::RegisterSet& registers) {
        if (number == 0x10 && registers.ax == 0x0600) {
            atClear.push_back(readDac(machine));
        }
    };
    machine.addObserver(&probe);
    runRoutine([] {
        core::textAttr = 0x1E;
        core::runClearEffect(kindOf(core::ClearKind::FadeOut));
    });

    ASSERT_EQ(atClear.size(), 1u);
    EXPECT_EQ(atClear[0], filled(0)) << "the screen was cleared before the fade to black ended";
    expectBlankScreen(0x1E);
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    EXPECT_EQ(readDac(machine), start);
    // The palette goes back in one write of the 768 bytes read.
    const std::vector<RecordedEvent> ports = recorder.portEvents();
    ASSERT_GE(ports.size(), 770u);
    // 770 is one pixel mask write, one write index and 768 data bytes. Counting back from the end
    // also proves that no port access follows the restore.
    const std::size_t first = ports.size() - 770;
    EXPECT_EQ(ports[first].port, 0x3C6);
    EXPECT_EQ(ports[first].value, 0xFF);
    EXPECT_EQ(ports[first + 1].port, 0x3C8);
    EXPECT_EQ(ports[first + 1].value, 0x00);
    // The DAC moves on to the next component and entry by itself after each data write, so one
    // index write serves all 256 entries. A fade would show an index write before each entry
    // instead.
    for (std::size_t i = 0; i < 768; ++i) {
        ASSERT_EQ(ports[first + 2 + i].kind, RecordedEvent::Kind::PortWrite) << i;
        ASSERT_EQ(ports[first + 2 + i].port, 0x3C9) << i;
        ASSERT_EQ(ports[first + 2 + i].value, start[i]) << i;
    }
}

TEST_F(ClearEffectsTest, ScrollOffLeavesZeroBytesWhateverTheTextAttribute) {
    putOnScreen(testImage());
    // Starts away from zero, so that the final zero must come from the effect.
    machine.vga().setCrtcRegister(0x08, 0x05);
    runRoutine([] {
        core::textAttr = 0x1F;
        core::runClearEffect(kindOf(core::ClearKind::ScrollOff));
    });

    EXPECT_EQ(crtcWrites(recorder.events, 0x08), rowByRowScrollPresets());
    EXPECT_EQ(retraceWaits(recorder.events), 384u);
    // Both bytes of each cell are zero, not a space with the current attribute as after FadeOut
    // and Fold.
    EXPECT_EQ(textMemory(machine, 0, kScreenBytes), std::vector<uint8_t>(kScreenBytes, 0));
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
    EXPECT_EQ(machine.vga().crtcRegister(0x08), 0x00);
}

TEST_F(ClearEffectsTest, SlideDownPushesBlankRowsInAndTheScreenIntoTheMemoryBelow) {
    const core::ScreenImage image = testImage();
    putOnScreen(image);
    // Marks the memory below the visible screen up to 8200, which is 40 bytes past the last byte
    // the effect may write, so an overrun would change the marker.
    for (uint32_t offset = kScreenBytes; offset < 8200; ++offset) {
        machine.memory().write8(pc::kTextMemoryStart + offset, 0xEE);
    }
    const std::pair<int, int> cursorBefore = cursor();
    std::vector<uint8_t> topTwoRowsAtFirstStep;
    std::vector<uint8_t> restAtFirstStep;
    // Port 0x3DA is the status register polled for the retrace. Its first read comes after the
    // first step has moved the rows and before the second step, which makes it the moment to look
    // at a single step.
    FirstReadHook firstStep(0x3DA, [&] {
        topTwoRowsAtFirstStep = textMemory(machine, 0, 2 * kRowBytes);
        restAtFirstStep = textMemory(machine, 2 * kRowBytes, kScreenBytes);
    });
    machine.addObserver(&firstStep);
    recorder.recordTextWrites = true;
    runRoutine([] { core::runClearEffect(kindOf(core::ClearKind::SlideDown)); });

    EXPECT_EQ(topTwoRowsAtFirstStep, std::vector<uint8_t>(2 * kRowBytes, 0)) << "rows 1 and 2 after the first step";
    // The helpers take a start and an end offset, not a length: 160 to 3840 covers 23 rows. Former
    // row 1 is already gone after this step, as row 2 is blank too.
    EXPECT_EQ(restAtFirstStep, bytesOf(image, kRowBytes, kScreenBytes - kRowBytes))
        << "rows 3-25 after the first step hold the former rows 2-24";
    EXPECT_EQ(retraceWaits(recorder.events), 26u);

    EXPECT_EQ(textMemory(machine, 0, 4320), std::vector<uint8_t>(4320, 0));
    // Each of the 26 steps moves the screen down by one row of 160 bytes. Former row 2 goes from
    // 160 to 160 + 26 * 160 = 4320, and the end of row 25 goes from 4000 to 8160.
    EXPECT_EQ(textMemory(machine, 4320, 8160), bytesOf(image, kRowBytes, kScreenBytes)) << "the former rows 2-25";
    EXPECT_EQ(textMemory(machine, 8160, 8200), std::vector<uint8_t>(40, 0xEE));
    int highestWrite = -1;
    for (const RecordedEvent& event : recorder.events) {
        if (event.kind == RecordedEvent::Kind::TextWrite) {
            highestWrite = std::max(highestWrite, static_cast<int>(event.port));
        }
    }
    EXPECT_EQ(highestWrite, 8159);
    EXPECT_TRUE(recorder.interrupts(0x10).empty());
    EXPECT_EQ(cursor(), cursorBefore);
}

TEST_F(ClearEffectsTest, FoldShrinksTheCellsClearsThenRestoresSixteenLineCells) {
    putOnScreen(testImage());
    machine.vga().setCrtcRegister(0x09, 0x4D);  // 14-line cells
    runRoutine([] {
        core::textAttr = 0x1E;
        core::runClearEffect(kindOf(core::ClearKind::Fold));
    });

    // Each value is the cell height less one. The shrinking starts at sixteen lines even though
    // the register was set to fourteen, and the last 15 is the restore.
    const std::vector<uint8_t> expectedHeights{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 15};
    EXPECT_EQ(crtcWrites(recorder.events, 0x09), expectedHeights);
    // One wait for each of the 15 shrinking writes, and none for the restoring one.
    EXPECT_EQ(retraceWaits(recorder.events), 15u);
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 15);

    std::vector<std::size_t> heightWrites;
    for (std::size_t i = 0; i < recorder.events.size(); ++i) {
        const RecordedEvent& e = recorder.events[i];
        if (e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x3D5) {
            heightWrites.push_back(i);
        }
    }
    // Must stop the test on a wrong count, because indexes 14 and 15 are used below: the write
    // that reaches two lines and the one that restores sixteen.
    ASSERT_EQ(heightWrites.size(), 16u);
    const std::size_t clear = findEvent(recorder.events, isScreenClear);
    EXPECT_LT(heightWrites[14], clear) << "the screen was cleared before the cells were down to two lines";
    EXPECT_LT(clear, heightWrites[15]) << "the cell height came back before the screen was cleared";
    expectBlankScreen(0x1E);
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

class NoClearTest : public ClearEffectsTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(NoClearTest, LeavesTheMachineAlone) {
    putOnScreen(testImage());
    const std::vector<uint8_t> before = textMemory(machine, 0, 0x8000);
    recorder.recordTextWrites = true;
    load();
    const uint64_t startNs = machine.nowNs();
    // GetParam is a static member, so the lambda can call it without capturing anything.
    machine.runRoutine([] { core::runClearEffect(GetParam()); });
    EXPECT_TRUE(onlyFrames(recorder.events));
    EXPECT_EQ(machine.nowNs(), startNs);
    EXPECT_EQ(textMemory(machine, 0, 0x8000), before);
}

INSTANTIATE_TEST_SUITE_P(KindsPastFold, NoClearTest, ::testing::Values(uint8_t{5}, uint8_t{255}));

TEST_F(ClearEffectsTest, ClosingWhiteFlashGoesWhiteThenBlackAndEndsOnThePaletteItFound) {
    const DacBytes start = unusualPalette();
    setDac(machine, start);
    putOnScreen(testImage());
    std::vector<DacBytes> atPaletteReads;
    std::vector<DacBytes> atClear;
    Probe probe;
    // A write to 0x3C7 sets the DAC read index and so marks the start of a palette read. The
    // snapshots taken there show the colours on which each stage of the flash begins.
    probe.portWrite = [&](uint16_t port, uint8_t /*value*/) {
        if (port == 0x3C7) {
            atPaletteReads.push_back(readDac(machine));
        }
    };
    probe.interrupt = [&](uint8_t number, const hw::RegisterSet& registers) {
        if (number == 0x10 && registers.ax == 0x0600) {
            atClear.push_back(readDac(machine));
        }
    };
    machine.addObserver(&probe);
    runRoutine([] { core::closingWhiteFlash(); });

    // The flash reads the palette, then each fade reads it again at its start.
    ASSERT_EQ(atPaletteReads.size(), 3u);
    EXPECT_EQ(atPaletteReads[0], start);
    // Still the start palette: nothing may change the colours between the flash's own read and the
    // first fade.
    EXPECT_EQ(atPaletteReads[1], start);
    EXPECT_EQ(atPaletteReads[2], filled(63)) << "the first fade did not end on white";
    ASSERT_EQ(atClear.size(), 1u);
    EXPECT_EQ(atClear[0], filled(0)) << "the screen was cleared before the fade to black ended";
    expectBlankScreen(0x00);
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    EXPECT_EQ(readDac(machine), start);
}

// The paced effects in emulated time: how many retrace waits each makes, on
// how many retrace pulses, how many frames apart.
struct PacedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table below must not capture anything.
    void (*run)();
    std::size_t waits;
    // Counts the distinct frames that contain a wait. It is lower than waits when two waits are
    // met by the same pulse.
    std::size_t pulses;
    uint64_t framesApart;
};

class PacedEffectTest : public ClearEffectsTest, public ::testing::WithParamInterface<PacedCase> {};

TEST_P(PacedEffectTest, TakesItsStepsOnSuccessiveRetraces) {
    const PacedCase& c = GetParam();
    putOnScreen(testImage());
    load();
    const uint64_t startNs = machine.nowNs();
    machine.runRoutine(c.run);
    const uint64_t lengthNs = machine.nowNs() - startNs;

    std::vector<uint64_t> pulseFrames;
    std::size_t waits = 0;
    for (const RecordedEvent& event : recorder.events) {
        if (isRetraceWait(event)) {
            ++waits;
            const uint64_t frame = pc::vga::beamAt(event.timeNs).frame;
            // Events come in time order, so comparing with the last frame is enough to merge waits
            // that share a pulse. Unfold makes 15 steps of two waits: the first step uses two
            // pulses and each later one adds one, which gives 16.
            if (pulseFrames.empty() || pulseFrames.back() != frame) {
                pulseFrames.push_back(frame);
            }
        }
    }
    EXPECT_EQ(waits, c.waits);
    // Also guards the loop and the subtraction below, which rely on at least one pulse.
    ASSERT_EQ(pulseFrames.size(), c.pulses);
    for (std::size_t i = 1; i < pulseFrames.size(); ++i) {
        ASSERT_EQ(pulseFrames[i] - pulseFrames[i - 1], c.framesApart) << "between pulses " << i - 1 << " and " << i;
    }
    // Sixteen pulses one frame apart span 15 frames, and Fold's 15 pulses two frames apart span
    // 28.
    const uint64_t framesSpanned = (c.pulses - 1) * c.framesApart;
    EXPECT_GE(lengthNs, framesSpanned * pc::vga::kFrameNsApprox);
    // The three extra frames leave room for the wait before the first pulse and the work after the
    // last, so Fold has to end within 31 frames.
    EXPECT_LT(lengthNs, (framesSpanned + 3) * pc::vga::kFrameNsApprox);
}

// Dissolve cannot be listed here, because it makes no port access and so has no retrace waits to
// count.
INSTANTIATE_TEST_SUITE_P(
    RevealAndClearEffects, PacedEffectTest,
    ::testing::Values(PacedCase{"RollIn", [] { core::runRevealEffect(kindOf(core::RevealKind::RollIn), testImage()); }, 384, 384, 1},
                      // Two waits a step: the second step's first wait falls in
                      // the pulse that ended the step before.
                      PacedCase{"Unfold", [] { core::runRevealEffect(kindOf(core::RevealKind::Unfold), testImage()); }, 30, 16, 1},
                      PacedCase{"ScrollOff", [] { core::runClearEffect(kindOf(core::ClearKind::ScrollOff)); }, 384, 384, 1},
                      PacedCase{"SlideDown", [] { core::runClearEffect(kindOf(core::ClearKind::SlideDown)); }, 26, 26, 1},
                      // The 15 ms pause after each wait outlasts a 14.3 ms frame.
                      PacedCase{"Fold", [] { core::runClearEffect(kindOf(core::ClearKind::Fold)); }, 15, 15, 2}),
    [](const ::testing::TestParamInfo<PacedCase>& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
