/*
 * Runs each reveal effect on the emulated PC and checks both the picture it leaves and the way it
 * gets there. The recorder keeps port accesses, waits and, when asked, text writes in order, so a
 * test can compare what happened first as well as what happened at all. Observers added to the
 * machine before a run catch what the record does not hold: the palette at the first text write,
 * or the picture in each frame. Tests that care about a register or palette entry set it to an
 * unusual value before the run, so a write to it, or a failure to restore it, shows afterwards.
 */
#include "core/video/reveal_effects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/console/console.h"
#include "support/player_fixture.h"
#include "support/screen_helpers.h"

namespace {

using testing_support::bytesOf;
using testing_support::crtcWrites;
using testing_support::DacBytes;
using testing_support::findEvent;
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

// Calls back at the program's first text memory write.
class FirstTextWriteHook : public pc::MachineObserver {
public:
    explicit FirstTextWriteHook(std::function<void()> callback) : callback_(std::move(callback)) {}
    void onTextWrite(uint64_t /*timeNs*/, uint16_t /*offset*/, uint8_t /*value*/) override {
        if (!done_) {
            // Set before the call, so that a callback which itself wrote text memory would not be
            // called again.
            done_ = true;
            callback_();
        }
    }

private:
    std::function<void()> callback_;
    bool done_ = false;
};

class RevealEffectsTest : public PlayerTest {};

struct RevealCase {
    uint8_t kind;
    const char* name;
};

class EveryRevealTest : public RevealEffectsTest, public ::testing::WithParamInterface<RevealCase> {};

// Checks only the end state, which the reveals in the list below must share however differently
// they get there.
TEST_P(EveryRevealTest, LeavesTheImageInTextMemoryByteForByte) {
    const core::ScreenImage image = testImage();
    const pc::RunResult result = runRoutine([&] { core::runRevealEffect(GetParam().kind, image); });
    EXPECT_EQ(result.outcome, pc::RunOutcome::Returned);
    EXPECT_EQ(textMemory(machine, 0, kScreenBytes), bytesOf(image, 0, kScreenBytes));
}

INSTANTIATE_TEST_SUITE_P(RevealKinds, EveryRevealTest,
                         ::testing::Values(RevealCase{kindOf(core::RevealKind::FadeIn), "FadeIn"}, RevealCase{kindOf(core::RevealKind::RollIn), "RollIn"}, RevealCase{kindOf(core::RevealKind::Unfold), "Unfold"}),
                         [](const ::testing::TestParamInfo<RevealCase>& paramInfo) {
                             // The name becomes the suffix of the test's name, so it must be
                             // unique in the list and hold only letters, digits and underscores.
                             return std::string(paramInfo.param.name);
                         });

TEST_F(RevealEffectsTest, FadeInPutsTheImageInWhileBlackAndFadesBackToThePaletteFound) {
    DacBytes found{};
    // Every value stays below 64, so the six-bit DAC holds it unchanged and the comparison after
    // the run can be exact. Neighbouring bytes differ (5, 18, 31, ...), so a palette put back one
    // byte out of place would show.
    for (std::size_t i = 0; i < found.size(); ++i) {
        found[i] = static_cast<uint8_t>((i * 13 + 5) % 64);
    }
    setDac(machine, found);
    machine.vga().setCrtcRegister(0x08, 0x03);
    machine.vga().setCrtcRegister(0x09, 0x4D);
    // Starts as the non-black palette: if no text write came, the hook would never fill it in and
    // the comparison with black would fail.
    DacBytes atCopy = found;
    FirstTextWriteHook hook([&] { atCopy = readDac(machine); });
    machine.addObserver(&hook);
    runRoutine([] { core::runRevealEffect(kindOf(core::RevealKind::FadeIn), testImage()); });

    EXPECT_EQ(atCopy, DacBytes{}) << "the image went into text memory while the palette showed it";
    EXPECT_EQ(readDac(machine), found);
    // findEvent gives the size of the record when nothing matches, so equality here means that
    // neither CRT controller port was written.
    EXPECT_EQ(findEvent(recorder.events, [](const RecordedEvent& e) {
                  return e.kind == RecordedEvent::Kind::PortWrite && (e.port == 0x3D4 || e.port == 0x3D5);
              }),
              recorder.events.size())
        << "the CRT controller was written";
    EXPECT_EQ(machine.vga().crtcRegister(0x08), 0x03);
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 0x4D);
}

TEST_F(RevealEffectsTest, RollInRaisesEachRowSixteenLinesThenScrollsTheNextIn) {
    // The low five bits hold the cell height less one: 0x4D & 0x1F is 13, so 14 lines. The roll
    // must leave this alone and still step its presets through sixteen lines a row.
    machine.vga().setCrtcRegister(0x09, 0x4D);  // 14-line cells
    runRoutine([] { core::runRevealEffect(kindOf(core::RevealKind::RollIn), testImage()); });

    EXPECT_EQ(crtcWrites(recorder.events, 0x08), rowByRowScrollPresets());
    // 384 waits are 24 rises of sixteen scan lines, at one retrace wait a line.
    EXPECT_EQ(retraceWaits(recorder.events), 384u);
    EXPECT_TRUE(crtcWrites(recorder.events, 0x09).empty());
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 0x4D) << "the cell height changed";
    // A preset left above 0 would keep the finished picture shifted up by that many lines.
    EXPECT_EQ(machine.vga().crtcRegister(0x08), 0x00);
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

// Each frame's lines, as hashes, with the time the frame was complete.
class FrameLines : public pc::MachineObserver {
public:
    void onFrame(const pc::vga::Frame& frame) override {
        std::vector<uint64_t> lines(pc::vga::kFrameHeight);
        for (int y = 0; y < pc::vga::kFrameHeight; ++y) {
            // The hash starts afresh on each line and takes in nothing of the line's position, so
            // the same pixels hash alike wherever they stand. Comparing line y of one frame with
            // line y + 1 of another depends on this.
            uint64_t hash = 1469598103934665603ull;
            for (int x = 0; x < pc::vga::kFrameWidth; ++x) {
                hash = (hash ^ frame.rgba()[y * pc::vga::kFrameWidth + x]) * 1099511628211ull;
            }
            lines[static_cast<std::size_t>(y)] = hash;
        }
        frames.push_back({frame.readyNs, std::move(lines)});
    }
    struct Lines {
        uint64_t readyNs;
        std::vector<uint64_t> hashes;
    };
    std::vector<Lines> frames;
};

// RollIn rises one scan line a frame, whole: each frame shows the frame
// before it moved up by exactly one line (the bottom two rows apart: the
// next row is put into the bottom row just before the scroll takes it up). Two lines a frame, or a preset that took effect in
// mid-frame (a picture torn between two positions), shows as a frame that
// is not its predecessor one line up.
TEST_F(RevealEffectsTest, RollInRisesOneWholeScanLineAFrame) {
    // Character blink off (attribute mode control 0x0C to 0x04), so that no
    // frame differs from the one before by its blink phase.
    machine.readPort(0x3DA);
    // The read of 0x3DA makes port 0x3C0 expect an index next. 0x30 is index 0x10, mode control,
    // with bit 5 left on so that the picture stays displayed; the write after it is the data.
    machine.writePort(0x3C0, 0x30);
    machine.writePort(0x3C0, 0x04);
    FrameLines frames;
    machine.addObserver(&frames);
    runRoutine([] { core::runRevealEffect(kindOf(core::RevealKind::RollIn), testImage()); });
    const auto& events = recorder.events;
    // Finds the first selection of the preset row scan register, which marks the start of the
    // roll. The loop below finds the last one, and together they bound the frames compared.
    const std::size_t first = findEvent(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x3D4 && e.value == 0x08;
    });
    ASSERT_LT(first, events.size());
    uint64_t lastPresetNs = 0;
    for (const RecordedEvent& e : events) {
        if (e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x3D4 && e.value == 0x08) lastPresetNs = e.timeNs;
    }
    std::size_t compared = 0;
    std::size_t moved = 0;
    for (std::size_t n = 1; n < frames.frames.size(); ++n) {
        const FrameLines::Lines& before = frames.frames[n - 1];
        const FrameLines::Lines& now = frames.frames[n];
        // Both frames of a pair must fall within the roll: frames before the first preset or after
        // the last need not move.
        if (before.readyNs < events[first].timeNs || now.readyNs > lastPresetNs) {
            continue;
        }
        ++compared;
        // A blank screen also equals itself moved up a line, so the line check alone could pass on
        // a picture that never appears. Counting the pairs that differ rules that out.
        moved += before.hashes != now.hashes ? 1u : 0u;
        for (int y = 0; y + 1 < pc::vga::kFrameHeight - 32; ++y) {
            ASSERT_EQ(now.hashes[static_cast<std::size_t>(y)], before.hashes[static_cast<std::size_t>(y + 1)])
                << "frame " << n << " is not the one before it one line up, at line " << y;
        }
    }
    // Guards against a window that matches few frames, where the loop would pass with hardly
    // anything compared.
    EXPECT_GE(compared, 380u);
    EXPECT_GE(moved, 300u) << "the picture did not move";
}

TEST_F(RevealEffectsTest, UnfoldPutsTheImageInTwoLineCellsAndGrowsThemToSixteen) {
    machine.vga().setCrtcRegister(0x09, 0x4D);  // 14-line cells
    // Needed for the order check at the end: with no text writes in the record, firstText would be
    // the record's size and the check would pass without testing anything.
    recorder.recordTextWrites = true;
    runRoutine([] { core::runRevealEffect(kindOf(core::RevealKind::Unfold), testImage()); });

    // Each value is the cell height less one, so 1 is a two-line cell and 15 a sixteen-line one.
    // The two-line height is written twice before the cells grow.
    const std::vector<uint8_t> expectedHeights{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(crtcWrites(recorder.events, 0x09), expectedHeights);
    EXPECT_TRUE(crtcWrites(recorder.events, 0x08).empty());
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 15);
    const std::size_t firstHeight = findEvent(recorder.events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x3D5;
    });
    const std::size_t firstText =
        findEvent(recorder.events, [](const RecordedEvent& e) { return e.kind == RecordedEvent::Kind::TextWrite; });
    EXPECT_LT(firstHeight, firstText) << "the image went in before the cells were folded to two lines";
}

class NoRevealTest : public RevealEffectsTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(NoRevealTest, LeavesTheMachineAlone) {
    // Covers the whole 32 KB of text memory, so a write outside the visible screen would show too.
    const std::vector<uint8_t> before = textMemory(machine, 0, 0x8000);
    recorder.recordTextWrites = true;
    // Loading is kept apart from the run so that the clock is read between them; the effect itself
    // must then take no emulated time.
    load();
    const uint64_t startNs = machine.nowNs();
    const core::ScreenImage image = testImage();
    machine.runRoutine([&] { core::runRevealEffect(GetParam(), image); });
    EXPECT_TRUE(onlyFrames(recorder.events)) << "a port access, interrupt or text write";
    EXPECT_EQ(machine.nowNs(), startNs);
    EXPECT_EQ(textMemory(machine, 0, 0x8000), before);
}

// The two ends of the range past Unfold: 3 is the next value and 255 the largest a uint8_t holds.
INSTANTIATE_TEST_SUITE_P(KindsPastUnfold, NoRevealTest, ::testing::Values(uint8_t{3}, uint8_t{255}));

}  // namespace
