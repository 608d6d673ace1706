// Whole presentations over option combinations: every opening, reveal and
// closing effect value (in range and out of it), prompt rows at and past
// their limits and the font flags, each run to its end with Enter pressed
// a second into the wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/player/presentation.h"
#include "support/player_fixture.h"

namespace {

using testing_support::Block;
using testing_support::builtInBlock;
using testing_support::RecordedEvent;

// The members stand in the order of the block's option bytes 0 to 4, and the cases below fill them
// by position.
struct OptionCase {
    uint8_t openEffect;
    uint8_t revealEffect;
    uint8_t closeEffect;
    uint8_t promptRow;
    uint8_t customFontFlag;
};

// GoogleTest finds this by argument lookup and uses it to describe a failing case. The int casts
// matter because a uint8_t would be streamed as a character.
void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << "options " << int(c.openEffect) << "," << int(c.revealEffect) << "," << int(c.closeEffect) << ","
         << int(c.promptRow) << "," << int(c.customFontFlag);
}

// PlayerTest already brings the GoogleTest fixture base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class OptionRunTest : public testing_support::PlayerTest, public ::testing::WithParamInterface<OptionCase> {};

// Function 1 sets the cursor shape, and bit 5 of the start line (0x20 in CH) turns the cursor off.
bool isHideCursor(const RecordedEvent& e) {
    return e.kind == RecordedEvent::Kind::Interrupt && e.interrupt == 0x10 && e.registers.ax == 0x0100 &&
           e.registers.cx == 0x2020;
}

// Position of the first event matching, or events.size().
template <typename Predicate>
std::size_t first(const std::vector<RecordedEvent>& events, Predicate predicate) {
    return static_cast<std::size_t>(std::find_if(events.begin(), events.end(), predicate) - events.begin());
}
template <typename Predicate>
std::size_t last(const std::vector<RecordedEvent>& events, Predicate predicate) {
    // The reverse iterator is turned back into a forward index: with 5 events and a match on the
    // final one, rend - found is 5, and minus 1 gives index 4.
    const auto found = std::find_if(events.rbegin(), events.rend(), predicate);
    return found == events.rend() ? events.size() : static_cast<std::size_t>(events.rend() - found - 1);
}

// Patches the options into the built-in block, runs the whole program once, then finds milestone
// events in the recording and compares their positions.
TEST_P(OptionRunTest, RunsItsStepsInOrderAndExitsZero) {
    const OptionCase options = GetParam();
    Block block = builtInBlock();
    block[core::kOptionsOffset + 0] = options.openEffect;
    block[core::kOptionsOffset + 1] = options.revealEffect;
    block[core::kOptionsOffset + 2] = options.closeEffect;
    block[core::kOptionsOffset + 3] = options.promptRow;
    block[core::kOptionsOffset + 4] = options.customFontFlag;
    useBlock(block);

    // The screen as the prompt step begins (its cursor hide).
    std::vector<uint8_t> screenAtPrompt;
    // A local struct cannot use the test's local variables, so the copying is handed in as a
    // function that captures them by reference. A later cursor hide would replace the copy.
    struct PromptStart : pc::MachineObserver {
        std::function<void()> snapshot;
        void onInterrupt(uint64_t, uint8_t number, const hw::RegisterSet& r) override {
            if (number == 0x10 && r.ax == 0x0100 && r.cx == 0x2020) snapshot();
        }
    } promptStart;
    promptStart.snapshot = [&] {
        screenAtPrompt.assign(machine.memory().ram() + pc::kTextMemoryStart,
                              machine.memory().ram() + pc::kTextMemoryStart + core::kScreenImageSize);
    };
    machine.addObserver(&promptStart);

    // The delay counts from the first keyboard read, so the length of the effects before the
    // prompt does not matter.
    pressEnterAfterFirstKeyboardRead(1'000'000'000);
    const pc::RunResult result = machine.run(app::playerProgram());
    ASSERT_EQ(result.outcome, pc::RunOutcome::Exited) << result.message;
    EXPECT_EQ(result.exitCode, 0);

    const auto& events = recorder.events;
    // Port 0x21 is the interrupt controller's mask register, and bit 1 set there blocks the
    // keyboard line.
    const std::size_t mask = first(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x21 && (e.value & 0x02) != 0;
    });
    // Writing the DAC read index starts reading the palette out, which marks the save.
    const std::size_t paletteSave = first(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x3C7;
    });
    const std::size_t fontLoad = first(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::Interrupt && e.registers.ax == 0x1110;
    });
    const std::size_t prompt = first(events, isHideCursor);
    const std::size_t firstKeyboardRead = first(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::PortRead && e.port == 0x60;
    });
    const std::size_t modeReset = first(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::Interrupt && e.interrupt == 0x10 && e.registers.ax == 0x0013;
    });
    const std::size_t unmask = last(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x21;
    });
    // The closing message sets this same cursor shape after its mode sets, so the search runs from
    // the end.
    const std::size_t finalShowCursor = last(events, [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::Interrupt && e.registers.ax == 0x0100 && e.registers.cx == 0x0607;
    });
    // The comparisons form one chain. A milestone that was not found has position events.size(),
    // and no position is greater, so it fails wherever it stands on the left.
    ASSERT_LT(mask, paletteSave);
    ASSERT_LT(paletteSave, prompt);
    ASSERT_LT(prompt, firstKeyboardRead);
    ASSERT_LT(firstKeyboardRead, modeReset);
    ASSERT_LT(modeReset, unmask);
    ASSERT_LT(unmask, finalShowCursor);
    // The chain has put unmask below finalShowCursor, which is at most events.size(), so the index
    // is valid.
    EXPECT_EQ(events[unmask].value & 0x02, 0);
    EXPECT_EQ(events.back().kind, RecordedEvent::Kind::Exit);
    if (options.customFontFlag == 1) {
        EXPECT_GT(fontLoad, paletteSave);
        EXPECT_LT(fontLoad, prompt);
        // The position found above is only that of the earliest load, so a second one has to be
        // counted.
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const RecordedEvent& e) {
                                    return e.kind == RecordedEvent::Kind::Interrupt && e.registers.ax == 0x1110;
                                }),
                  1)
            << "the font is loaded at most once";
    } else {
        // The position events.size() means no load was recorded; flags 0 and 2 both come here.
        EXPECT_EQ(fontLoad, events.size());
    }

    // The screen image is up when the prompt begins exactly when the
    // opening white flash or a reveal effect brought it up.
    const bool imageShown = options.openEffect == 6 || (options.revealEffect >= 1 && options.revealEffect <= 3);
    const std::vector<uint8_t> image(block.begin(), block.begin() + core::kScreenImageSize);
    // The comparison works both ways: options 4,4 must not show the image, while 6,9 must, since
    // the flash brings it up although reveal 9 does not.
    EXPECT_EQ(screenAtPrompt == image, imageShown);
}

// Opening effect 6 appears twice: with reveal 0 only the flash can bring the image up, and with
// reveal 2 the font load is added.
INSTANTIATE_TEST_SUITE_P(
    OpeningEffects, OptionRunTest,
    ::testing::Values(OptionCase{0, 2, 2, 0, 0}, OptionCase{1, 2, 2, 0, 0}, OptionCase{2, 1, 2, 0, 0},
                      OptionCase{3, 3, 2, 0, 0}, OptionCase{4, 2, 2, 0, 0}, OptionCase{5, 1, 2, 0, 0},
                      OptionCase{6, 0, 2, 0, 0}, OptionCase{6, 2, 2, 0, 1}, OptionCase{7, 1, 2, 0, 0},
                      OptionCase{255, 1, 2, 0, 0}));
// Reveal 2 is left to the other groups. Of these cases only reveals 1 and 3 expect the image at
// the prompt.
INSTANTIATE_TEST_SUITE_P(RevealEffects, OptionRunTest,
                         ::testing::Values(OptionCase{4, 0, 2, 0, 0}, OptionCase{4, 1, 2, 0, 0},
                                           OptionCase{4, 3, 2, 0, 1}, OptionCase{4, 4, 2, 0, 0},
                                           OptionCase{0, 0, 0, 0, 0}));
// Opening 4 and reveal 2 stay fixed, so the closing effect is the only difference between these
// runs. Closing 2 is covered by the groups above.
INSTANTIATE_TEST_SUITE_P(ClosingEffects, OptionRunTest,
                         ::testing::Values(OptionCase{4, 2, 0, 0, 0}, OptionCase{4, 2, 1, 0, 0},
                                           OptionCase{4, 2, 3, 0, 0}, OptionCase{4, 2, 4, 0, 0},
                                           OptionCase{4, 2, 5, 0, 0}, OptionCase{4, 2, 6, 0, 0},
                                           OptionCase{4, 2, 7, 0, 0}));
// Row 0 is used by the groups above. Flag 2 is paired with rows 24 and 1 and must leave the font
// alone.
INSTANTIATE_TEST_SUITE_P(PromptRowsAndFonts, OptionRunTest,
                         ::testing::Values(OptionCase{1, 1, 1, 1, 0}, OptionCase{2, 2, 3, 23, 1},
                                           OptionCase{5, 3, 5, 24, 2}, OptionCase{3, 1, 6, 12, 1},
                                           OptionCase{6, 9, 4, 1, 2}));

}  // namespace
