/*
 * Runs the reveal effects on an emulated PC and checks both the screen they leave and the way they
 * get there. The recorder collects port and text memory events during a run, and the tests compare
 * register writes, retrace waits and their order with expected lists. Palette and CRT controller
 * registers get distinctive values before a run where the test must tell an untouched register
 * from a rewritten one. Kind numbers above 2 must cost no time and touch nothing.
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
        // The flag goes up before the callback runs, so a text write made inside the callback
        // would not call it again.
        if (!done_) {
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

TEST_P(EveryRevealTest, LeavesTheImageInTextMemoryByteForByte) {
    const core::ScreenImage image = testImage();
    const pc::RunResult result = runRoutine([&] { core::runRevealEffect(GetParam().kind, image); });
    EXPECT_EQ(result.outcome, pc::RunOutcome::Returned);
    EXPECT_EQ(textMemory(machine, 0, kScreenBytes), bytesOf(image, 0, kScreenBytes));
}

INSTANTIATE_TEST_SUITE_P(RevealKinds, EveryRevealTest,
                         ::testing::Values(RevealCase{0, "FadeIn"}, RevealCase{1, "RollIn"}, RevealCase{2, "Unfold"}),
                         [](const ::testing::TestParamInfo<RevealCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

TEST_F(RevealEffectsTest, FadeInPutsTheImageInWhileBlackAndFadesBackToThePaletteFound) {
    DacBytes found{};
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Stays within the DAC's six-bit range of 0 to 63, for example 5, 18 and 31 for entry 0,
        // and differs from the all-zero palette expected at the copy.
        found[i] = static_cast<uint8_t>((i * 13 + 5) % 64);
    }
    setDac(machine, found);
    machine.vga().setCrtcRegister(0x08, 0x03);
    machine.vga().setCrtcRegister(0x09, 0x4D);
    // Starts as the found palette, so a run without any text write fails the black check below
    // instead of passing it.
    DacBytes atCopy = found;
    FirstTextWriteHook hook([&] { atCopy = readDac(machine); });
    machine.addObserver(&hook);
    runRoutine([] { core::runRevealEffect(0, testImage()); });

    EXPECT_EQ(atCopy, DacBytes{}) << "the image went into text memory while the palette showed it";
    EXPECT_EQ(readDac(machine), found);
    // findEvent gives the length of the list when nothing matches, so equality means that neither
    // the index port nor the data port was written.
    EXPECT_EQ(findEvent(recorder.events, [](const RecordedEvent& e) {
                  return e.kind == RecordedEvent::Kind::PortWrite && (e.port == 0x3D4 || e.port == 0x3D5);
              }),
              recorder.events.size())
        << "the CRT controller was written";
    EXPECT_EQ(machine.vga().crtcRegister(0x08), 0x03);
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 0x4D);
}

TEST_F(RevealEffectsTest, RollInRaisesEachRowSixteenLinesThenScrollsTheNextIn) {
    machine.vga().setCrtcRegister(0x09, 0x4D);  // 14-line cells
    runRoutine([] { core::runRevealEffect(1, testImage()); });

    EXPECT_EQ(crtcWrites(recorder.events, 0x08), rowByRowScrollPresets());
    // 384 is 24 times 16: one wait for each scan line of 24 row scrolls.
    EXPECT_EQ(retraceWaits(recorder.events), 384u);
    EXPECT_TRUE(crtcWrites(recorder.events, 0x09).empty());
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 0x4D) << "the cell height changed";
    EXPECT_EQ(machine.vga().crtcRegister(0x08), 0x00);
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(RevealEffectsTest, UnfoldPutsTheImageInTwoLineCellsAndGrowsThemToSixteen) {
    machine.vga().setCrtcRegister(0x09, 0x4D);  // 14-line cells
    recorder.recordTextWrites = true;
    runRoutine([] { core::runRevealEffect(2, testImage()); });

    // The register holds the cell height less one, so 1 stands for two lines and 15 for sixteen.
    // The two-line height is written twice before the cells grow.
    const std::vector<uint8_t> expectedHeights{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(crtcWrites(recorder.events, 0x09), expectedHeights);
    EXPECT_TRUE(crtcWrites(recorder.events, 0x08).empty());
    // The whole register is compared: the 0x40 bit of the starting 0x4D must be gone too, not just
    // the height changed.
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
    const std::vector<uint8_t> before = textMemory(machine, 0, 0x8000);
    recorder.recordTextWrites = true;
    // Loading comes before the clock is read, so that time spent there cannot count against the
    // effect.
    load();
    const uint64_t startNs = machine.nowNs();
    const core::ScreenImage image = testImage();
    machine.runRoutine([&] { core::runRevealEffect(GetParam(), image); });
    EXPECT_TRUE(onlyFrames(recorder.events)) << "a port access, interrupt or text write";
    // Text memory accesses are charged emulated time, so an unchanged clock also speaks against
    // reads, which the event list would not show.
    EXPECT_EQ(machine.nowNs(), startNs);
    EXPECT_EQ(textMemory(machine, 0, 0x8000), before);
}

// 3 is the first number after Unfold, and 255 is the largest a one-byte kind can hold.
INSTANTIATE_TEST_SUITE_P(KindsPastUnfold, NoRevealTest, ::testing::Values(uint8_t{3}, uint8_t{255}));

}  // namespace
