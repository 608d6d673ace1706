#include "core/player/presentation.h"

#include "core/console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/player_fixture.h"

namespace {

using testing_support::Block;
using testing_support::builtInBlock;
using testing_support::PlayerTest;
using testing_support::RecordedEvent;

Block blockWithFontFlag(uint8_t flag) {
    Block block = builtInBlock();
    block[core::kOptionsOffset + core::kCustomFontFlagIndex] = flag;
    for (int i = 0; i < core::kFontImageSize; ++i) {
        block[core::kFontImageOffset + static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 31 + 7);
    }
    return block;
}

// Index of the first event at or after `from` that matches.
template <typename Predicate>
std::size_t findEvent(const std::vector<RecordedEvent>& events, Predicate predicate, std::size_t from = 0) {
    for (std::size_t i = from; i < events.size(); ++i) {
        if (predicate(events[i])) {
            return i;
        }
    }
    return events.size();
}

bool isWrite(const RecordedEvent& event, uint16_t port) {
    return event.kind == RecordedEvent::Kind::PortWrite && event.port == port;
}

class PresentationTest : public PlayerTest {};

TEST_F(PresentationTest, BuiltInBlockRunsToExitCodeZero) {
    const pc::RunResult result = runPresentation();
    EXPECT_EQ(result.outcome, pc::RunOutcome::Exited);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.back().kind, RecordedEvent::Kind::Exit);
}

TEST_F(PresentationTest, KeyboardLineIsMaskedFromStartUpToShutdown) {
    runPresentation();
    const auto& events = recorder.events;
    std::vector<std::size_t> maskWrites;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (isWrite(events[i], 0x21)) {
            maskWrites.push_back(i);
        }
    }
    ASSERT_EQ(maskWrites.size(), 2u);
    EXPECT_EQ(events[maskWrites[0]].value & 0x02, 0x02);
    EXPECT_EQ(events[maskWrites[1]].value & 0x02, 0x00);
    // Masked before the palette is saved (the first DAC read index write),
    // unmasked after the saved palette is written back.
    const std::size_t paletteSave = findEvent(events, [](const RecordedEvent& e) { return isWrite(e, 0x3C7); });
    std::size_t paletteRestore = events.size();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (isWrite(events[i], 0x3C8)) {
            paletteRestore = i;
        }
    }
    EXPECT_LT(maskWrites[0], paletteSave);
    EXPECT_GT(maskWrites[1], paletteRestore);
    EXPECT_TRUE(machine.pic().lineEnabled(pc::Pic::kKeyboardLine));
}

TEST_F(PresentationTest, SavedPaletteIsWrittenBackBeforeTheClosingMessage) {
    // An unusual palette on the adapter at start-up must come back at the end.
    for (int i = 0; i < 256; ++i) {
        machine.vga().dac().setEntry(static_cast<uint8_t>(i), {static_cast<uint8_t>(i & 63),
                                                              static_cast<uint8_t>((i * 3) & 63),
                                                              static_cast<uint8_t>(63 - (i & 63))});
    }
    runPresentation();
    const auto& events = recorder.events;
    const std::size_t saveAt = findEvent(events, [](const RecordedEvent& e) { return isWrite(e, 0x3C7); });
    std::vector<uint8_t> saved;
    for (std::size_t i = saveAt + 1; i < events.size() && saved.size() < 768; ++i) {
        saved.push_back(events[i].value);
    }
    // The last whole-palette write before the mode reset of the closing message.
    const std::size_t modeReset = findEvent(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::Interrupt && e.interrupt == 0x10 && e.registers.ax == 0x0013;
    });
    std::size_t restoreAt = 0;
    for (std::size_t i = 0; i < modeReset; ++i) {
        if (isWrite(events[i], 0x3C8) && events[i].value == 0 && i > 0 && isWrite(events[i - 1], 0x3C6)) {
            restoreAt = i;
        }
    }
    ASSERT_GT(restoreAt, saveAt);
    std::vector<uint8_t> restored;
    for (std::size_t i = restoreAt + 1; i < events.size() && restored.size() < 768; ++i) {
        ASSERT_TRUE(isWrite(events[i], 0x3C9));
        restored.push_back(events[i].value);
    }
    EXPECT_EQ(saved, restored);
    EXPECT_EQ(saved[200 * 3 + 1], (200 * 3) & 63);
}

TEST_F(PresentationTest, CustomFontFlagOneLoadsTheBlocksFontWith14LineCells) {
    const Block block = blockWithFontFlag(1);
    useBlock(block);
    std::vector<uint8_t> fontAtPrompt;
    uint8_t maximumScanLineAtPrompt = 0;
    testing_support::FirstReadHook atPrompt(0x60, [&] {
        fontAtPrompt.assign(machine.vga().fontPlane(), machine.vga().fontPlane() + 256 * 32);
        maximumScanLineAtPrompt = machine.vga().crtcRegister(9);
    });
    machine.addObserver(&atPrompt);
    const pc::RunResult result = runPresentation();
    EXPECT_EQ(result.exitCode, 0);
    // The cell height follows the font load: CRTC 9 = 13.
    const auto& events = recorder.events;
    const std::size_t loadAt = findEvent(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::Interrupt && e.registers.ax == 0x1110;
    });
    ASSERT_LT(loadAt, events.size());
    const std::size_t next = findEvent(
        events, [](const RecordedEvent& e) { return e.kind != RecordedEvent::Kind::Frame; }, loadAt + 1);
    ASSERT_LT(next + 1, events.size());
    EXPECT_TRUE(isWrite(events[next], 0x3D4) && events[next].value == 9);
    EXPECT_TRUE(isWrite(events[next + 1], 0x3D5) && events[next + 1].value == 13);
    // RollIn keeps the cell height it found.
    EXPECT_EQ(maximumScanLineAtPrompt, 13);
    ASSERT_EQ(fontAtPrompt.size(), 256u * 32);
    for (int code = 0; code < 256; ++code) {
        for (int line = 0; line < 16; ++line) {
            ASSERT_EQ(fontAtPrompt[static_cast<std::size_t>(code * 32 + line)],
                      block[core::kFontImageOffset + static_cast<std::size_t>(code * 16 + line)]);
        }
    }
}

// The opening white flash with the block's font: the font load's mode set
// brings the default palette back, so the flash writes white again before
// the image goes in. The frame after the one the load lands in (whose lines
// between the mode set and the rewrite show the default colours, as a real
// VGA's would) is all white: the image then comes out of white, never
// snapping in in its own colours.
TEST_F(PresentationTest, OpeningWhiteFlashStaysWhiteThroughTheFontLoad) {
    Block block = blockWithFontFlag(1);
    block[core::kOptionsOffset + core::kOpenEffectIndex] = 6;
    useBlock(block);
    class FirstFrameAfterTheFontLoad : public pc::MachineObserver {
    public:
        void onInterrupt(uint64_t, uint8_t number, const hw::RegisterSet& before) override {
            loaded = loaded || (number == 0x10 && before.ax == 0x1110);
        }
        void onFrame(const pc::vga::Frame& frame) override {
            if (loaded && ++framesSince == 2) {
                pixels.assign(frame.rgba(), frame.rgba() + pc::vga::kFrameWidth * pc::vga::kFrameHeight);
            }
        }
        bool loaded = false;
        int framesSince = 0;
        std::vector<uint32_t> pixels;
    } frameAfterLoad;
    machine.addObserver(&frameAfterLoad);
    EXPECT_EQ(runPresentation().exitCode, 0);
    ASSERT_FALSE(frameAfterLoad.pixels.empty()) << "no font load, or no frame after it";
    std::size_t notWhite = 0;
    for (const uint32_t pixel : frameAfterLoad.pixels) {
        uint8_t bytes[4] = {};
        std::memcpy(bytes, &pixel, sizeof bytes);
        notWhite += bytes[0] < 0xF0 || bytes[1] < 0xF0 || bytes[2] < 0xF0 ? 1u : 0u;
    }
    EXPECT_EQ(notWhite, 0u) << "pixels of the second frame after the font load that are not white";
}

// A run-time error inside the presentation (here a console error left for
// the closing message's first write) ends the program with that error's
// code, and the keyboard line, masked since start-up, is unmasked on the way
// out: the person can type at the prompt afterwards.
TEST_F(PresentationTest, ARuntimeErrorInsideThePresentationUnmasksTheKeyboardLine) {
    testing_support::FirstReadHook atPrompt(0x60, [] { core::ioResult = 105; });
    machine.addObserver(&atPrompt);
    const pc::RunResult result = runPresentation();
    EXPECT_EQ(result.outcome, pc::RunOutcome::Exited);
    EXPECT_EQ(result.exitCode, 105);
    EXPECT_TRUE(machine.pic().lineEnabled(pc::Pic::kKeyboardLine));
}

TEST_F(PresentationTest, OtherFontFlagsKeepTheAdaptersFont) {
    for (const uint8_t flag : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
        pc::Machine fresh;
        testing_support::EventRecorder events;
        fresh.addObserver(&events);
        const uint8_t enter[] = {0x1C};
        fresh.keyboard().scheduleBytesAfterFirstRead(100'000'000, enter);
        useBlock(blockWithFontFlag(flag));
        EXPECT_EQ(fresh.run(app::playerProgram()).exitCode, 0);
        for (const RecordedEvent& event : events.interrupts(0x10)) {
            EXPECT_NE(event.registers.ax, 0x1110) << "flag " << int(flag);
        }
    }
}

TEST_F(PresentationTest, TheCopiesComeFromTheBlock) {
    Block block = blockWithFontFlag(0);
    block[0] = 'Q';
    block[core::kOptionsOffset + core::kPromptRowIndex] = 17;
    useBlock(block);
    runPresentation();
    EXPECT_EQ(core::screenCopy.bytes[0], 'Q');
    EXPECT_EQ(core::optionsCopy[3], 17);
    EXPECT_EQ(core::fontCopy.bytes[1], block[core::kFontImageOffset + 1]) << "the font is copied whatever the flag";
}

TEST_F(PresentationTest, TwoRunsGiveIdenticalEvents) {
    runPresentation();
    pc::Machine second;
    testing_support::EventRecorder secondEvents;
    second.addObserver(&secondEvents);
    const uint8_t make[] = {0x1C};
    const uint8_t release[] = {0x9C};
    second.keyboard().scheduleBytesAfterFirstRead(100'000'000, make);
    second.keyboard().scheduleBytesAfterFirstRead(200'000'000, release);
    second.run(app::playerProgram());
    EXPECT_EQ(recorder.events, secondEvents.events);
}

}  // namespace
