#include "core/player/tall_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/player_program.h"
#include "core/player/scroll_motion.h"
#include "formats/presentation_options.h"
#include "pc/vga/timing.h"
#include "support/player_fixture.h"
#include "support/tall_screens.h"

namespace {

using testing_support::artRowOf;
using testing_support::PlayerTest;
using testing_support::RecordedEvent;
using testing_support::tallScreenExtension;

constexpr uint32_t kTextCells = 0x4000;
constexpr uint8_t kGreyPrefix = 0xE0;

// What one frame showed, read from text memory as the frame completed: the
// line the display started at, and whether every line of it showed the art
// in order, each line the next scan line of the piece.
struct FrameView {
    uint64_t readyNs = 0;
    uint32_t startCell = 0;
    uint8_t startScan = 0;
    int firstRow = -1;  // the art row at the top, -1 when the top is no art row
    int lastRow = -1;   // and at the bottom
    bool seamless = false;
    std::vector<int> rowsShown;          // the art row of each display row's first line (-1: none)
    std::vector<std::string> rowTexts;  // the characters of each display row's first line
};

class FrameViewer : public pc::MachineObserver {
public:
    explicit FrameViewer(pc::Machine& machine) : machine_(machine) {}

    void onFrame(const pc::vga::Frame& frame) override {
        FrameView view;
        view.readyNs = frame.readyNs;
        view.startCell = frame.lines[0].rowAddress % kTextCells;
        view.startScan = frame.lines[0].rowScan;
        view.seamless = true;
        int row = -1;
        for (int y = 0; y < pc::vga::kFrameHeight; ++y) {
            const pc::vga::LineSource& line = frame.lines[y];
            // A text row's lines share its address: its cells are read once.
            if (y == 0 || line.rowScan == 0 || line.rowAddress != frame.lines[y - 1].rowAddress) {
                row = artRowAt(line.rowAddress);
                view.rowsShown.push_back(row);
                view.rowTexts.push_back(textAt(line.rowAddress));
            }
            if (y == 0) {
                view.firstRow = row;
            }
            const int expectedRow = view.firstRow + (view.startScan + y) / 16;
            if (row != expectedRow || line.rowScan != (view.startScan + y) % 16) {
                view.seamless = false;
            }
            view.lastRow = row;
        }
        frames.push_back(std::move(view));
    }

    std::vector<FrameView> frames;

private:
    std::vector<uint8_t> cellsAt(uint32_t rowAddress) const {
        std::vector<uint8_t> cells(160);
        for (uint32_t i = 0; i < 160; ++i) {
            const uint32_t offset = ((rowAddress % kTextCells) * 2 + i) % (kTextCells * 2);
            cells[i] = machine_.memory().read8(pc::kTextMemoryStart + offset);
        }
        return cells;
    }
    // The art row the cells say they are, when they are that row whole.
    int artRowAt(uint32_t rowAddress) const {
        const std::vector<uint8_t> cells = cellsAt(rowAddress);
        const uint16_t row = artRowOf(cells.data());
        return cells == testing_support::tallScreenRow(row) ? row : -1;
    }
    std::string textAt(uint32_t rowAddress) const {
        const std::vector<uint8_t> cells = cellsAt(rowAddress);
        std::string text;
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            text += static_cast<char>(cells[i]);
        }
        return text;
    }

    pc::Machine& machine_;
};

// A key of the grey block, pressed at a time after the wait began and
// released 100 ms later.
struct Press {
    double seconds = 0;
    uint8_t code = 0;
};

class TallScreenTest : public PlayerTest {
protected:
    TallScreenTest() : viewer(machine) { machine.addObserver(&viewer); }

    // Plays the presentation (no opening effect, the fade-in, no closing
    // effect) over a tall screen of `rows` rows, pressing the keys, then
    // Enter at `enterSeconds` into the wait.
    pc::RunResult play(std::vector<uint8_t> extension, uint8_t promptRow, const std::vector<Press>& presses,
                       double enterSeconds) {
        extension_ = std::move(extension);
        return playOn(machine, extension_, promptRow, presses, enterSeconds);
    }

    pc::RunResult playOn(pc::Machine& target, const std::vector<uint8_t>& extension, uint8_t promptRow,
                         const std::vector<Press>& presses, double enterSeconds) {
        auto block = testing_support::blockForTallScreen(testing_support::builtInBlock(), promptRow);
        block[core::kOptionsOffset + core::kOpenEffectIndex] = 0;
        block[core::kOptionsOffset + core::kRevealEffectIndex] = 1;
        block[core::kOptionsOffset + core::kCloseEffectIndex] = closeEffect;
        useBlock(block);
        std::vector<Press> keys = presses;
        keys.push_back({enterSeconds, 0});
        for (const Press& press : keys) {
            const auto atNs = static_cast<uint64_t>(press.seconds * 1e9);
            const bool enter = press.code == 0;
            const std::vector<uint8_t> make = enter ? std::vector<uint8_t>{0x1C}
                                                    : std::vector<uint8_t>{kGreyPrefix, press.code};
            const std::vector<uint8_t> release =
                enter ? std::vector<uint8_t>{0x9C}
                      : std::vector<uint8_t>{kGreyPrefix, static_cast<uint8_t>(press.code | 0x80)};
            target.keyboard().scheduleBytesAfterFirstRead(atNs, make);
            target.keyboard().scheduleBytesAfterFirstRead(atNs + 100'000'000, release);
        }
        pc::ProgramImage program = app::playerProgram();
        program.extension = extension;
        return target.run(program);
    }

    // The frames from the first that shows the art's top to Enter's press.
    std::vector<FrameView> framesOfTheWait() const {
        std::vector<FrameView> wait;
        const uint64_t startNs = firstKeyboardReadNs();
        const uint64_t endNs = enterNs();
        for (const FrameView& frame : viewer.frames) {
            if (frame.readyNs >= startNs && frame.readyNs < endNs) {
                wait.push_back(frame);
            }
        }
        return wait;
    }
    uint64_t firstKeyboardReadNs() const {
        for (const RecordedEvent& event : recorder.events) {
            if (event.kind == RecordedEvent::Kind::PortRead && event.port == 0x60) {
                return event.timeNs;
            }
        }
        return 0;
    }
    uint64_t enterNs() const {
        for (const RecordedEvent& event : recorder.events) {
            if (event.kind == RecordedEvent::Kind::PortRead && event.port == 0x60 && event.value == 0x1C) {
                return event.timeNs;
            }
        }
        return UINT64_MAX;
    }
    // The times of the CRT controller writes to a register.
    std::vector<uint64_t> crtcWriteTimes(uint8_t index) const {
        std::vector<uint64_t> times;
        uint8_t selected = 0xFF;
        for (const RecordedEvent& event : recorder.events) {
            if (event.kind == RecordedEvent::Kind::PortWrite && event.port == 0x3D4) {
                selected = event.value;
            } else if (event.kind == RecordedEvent::Kind::PortWrite && event.port == 0x3D5 && selected == index) {
                times.push_back(event.timeNs);
            }
        }
        return times;
    }

    FrameViewer viewer;
    uint8_t closeEffect = 0;
    std::vector<uint8_t> extension_;
};

bool inVerticalRetrace(uint64_t timeNs) {
    const uint64_t line = pc::vga::beamAt(timeNs).line;
    return line >= pc::vga::kRetraceStartLine && line < pc::vga::kRetraceEndLine;
}

TEST_F(TallScreenTest, ADownKeyScrollsOneRowInSmoothStepsSetAtTheRetrace) {
    ASSERT_EQ(play(tallScreenExtension(100), 0, {{0.5, core::kDownMakeCode}}, 1.5).exitCode, 0);
    std::vector<std::pair<uint32_t, uint8_t>> steps;
    for (const FrameView& frame : framesOfTheWait()) {
        ASSERT_TRUE(frame.seamless) << "frame at " << frame.readyNs;
        if (steps.empty() || steps.back() != std::make_pair(frame.startCell, frame.startScan)) {
            steps.emplace_back(frame.startCell, frame.startScan);
        }
    }
    const std::vector<std::pair<uint32_t, uint8_t>> expected = {{0, 0},  {0, 2},  {0, 4},  {0, 6}, {0, 8},
                                                                {0, 10}, {0, 12}, {0, 14}, {80, 0}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(framesOfTheWait().back().firstRow, 1);
    // The start address is taken up as the retrace starts, the preset row
    // scan as the frame does: one is written before the retrace, the other
    // in it, so both change on the same frame.
    for (const uint64_t timeNs : crtcWriteTimes(0x08)) {
        EXPECT_TRUE(inVerticalRetrace(timeNs)) << "preset row scan written at " << timeNs;
    }
    const std::vector<uint64_t> startWrites = crtcWriteTimes(0x0C);
    ASSERT_FALSE(startWrites.empty());
    for (const uint64_t timeNs : startWrites) {
        EXPECT_FALSE(inVerticalRetrace(timeNs)) << "start address written at " << timeNs;
    }
}

TEST_F(TallScreenTest, TenThousandRowsScrollToTheEndWithoutASeamShowingEveryRow) {
    ASSERT_EQ(play(tallScreenExtension(10000), 0, {{0.5, core::kEndMakeCode}}, 25).exitCode, 0);
    const std::vector<FrameView> frames = framesOfTheWait();
    std::vector<bool> seen(10000, false);
    for (const FrameView& frame : frames) {
        ASSERT_TRUE(frame.seamless) << "frame at " << frame.readyNs << " from row " << frame.firstRow;
        for (int row = frame.firstRow; row <= frame.lastRow; ++row) {
            seen[static_cast<std::size_t>(row)] = true;
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "rows never shown";
    EXPECT_EQ(frames.back().firstRow, 10000 - 25);
    EXPECT_EQ(frames.back().lastRow, 9999);
}

TEST_F(TallScreenTest, ThePromptStaysOnItsRowWhileTheArtMovesUnderIt) {
    ASSERT_EQ(play(tallScreenExtension(300), 10, {{0.5, core::kPageDownMakeCode}, {2.0, core::kDownMakeCode}}, 3)
                  .exitCode,
              0);
    int restingFramesChecked = 0;
    std::set<int> topsSeen;
    for (const FrameView& frame : framesOfTheWait()) {
        if (frame.startScan != 0 || frame.rowTexts.size() < 25) {
            continue;
        }
        ++restingFramesChecked;
        topsSeen.insert(frame.rowsShown[0]);
        EXPECT_NE(frame.rowTexts[9].find("Jump on [ENTER]"), std::string::npos)
            << "display row 10 at " << frame.readyNs << ": " << frame.rowTexts[9];
        const int top = frame.rowsShown[0];
        for (int row = 0; row < 25; ++row) {
            if (row != 9 && row != 10) {  // the prompt's row and the one its tail runs onto
                EXPECT_EQ(frame.rowsShown[static_cast<std::size_t>(row)], top + row)
                    << "display row " << row + 1 << " at " << frame.readyNs;
            }
        }
    }
    EXPECT_GT(restingFramesChecked, 100);
    for (const int top : {0, 25, 26}) {
        EXPECT_EQ(topsSeen.count(top), 1u) << "never rested at row " << top;
    }
}

TEST_F(TallScreenTest, EnterInMidScrollEndsOnAWholeRowShownFromTheStartOfTextMemory) {
    closeEffect = formats::kFadeOut;  // the art stays in text memory while it fades
    const pc::RunResult result = play(tallScreenExtension(300), 0, {{0.5, core::kPageDownMakeCode}}, 0.6);
    ASSERT_EQ(result.outcome, pc::RunOutcome::Exited);
    EXPECT_EQ(result.exitCode, 0);
    // The first frame after Enter shown from text memory's start, as the
    // closing effect begins: the rows the scroll stopped at, whole.
    const uint64_t enteredNs = enterNs();
    const auto settled = std::find_if(viewer.frames.begin(), viewer.frames.end(), [enteredNs](const FrameView& frame) {
        return frame.readyNs > enteredNs && frame.startCell == 0;
    });
    ASSERT_NE(settled, viewer.frames.end());
    EXPECT_TRUE(settled->seamless);
    EXPECT_EQ(settled->startScan, 0);
    EXPECT_GT(settled->firstRow, 0);
    EXPECT_LE(settled->firstRow, 25);
}

TEST_F(TallScreenTest, TheSelfScrollGoesToTheEndByItselfAndWaitsThere) {
    ASSERT_EQ(play(tallScreenExtension(60, 64), 0, {}, 9).exitCode, 0);
    const std::vector<FrameView> frames = framesOfTheWait();
    for (const FrameView& frame : frames) {
        ASSERT_TRUE(frame.seamless);
    }
    EXPECT_EQ(frames[100].firstRow, 0) << "it waits two seconds at the top";
    EXPECT_EQ(frames.back().firstRow, 60 - 25);
    EXPECT_EQ(frames.back().lastRow, 59);
}

TEST_F(TallScreenTest, AnExtensionThatLiesPlaysAsTheStandardBlock) {
    std::vector<uint8_t> lying = tallScreenExtension(100);
    lying[12] = 101;  // a row count past the cells
    play(lying, 10, {{0.5, core::kDownMakeCode}}, 1.5);
    const std::vector<RecordedEvent> withLyingExtension = recorder.events;
    EXPECT_TRUE(crtcWriteTimes(0x0C).empty()) << "the start address never moves";

    pc::Machine standardMachine;
    testing_support::EventRecorder standard;
    standardMachine.addObserver(&standard);
    playOn(standardMachine, {}, 10, {{0.5, core::kDownMakeCode}}, 1.5);
    // The same run as with no extension, but for the few microseconds the
    // header's reading took at start-up: the same port writes in the same
    // order, and the same frames, but for one caught drawing a change a few
    // microseconds on (never two in a row: the frame after it has the
    // change whole, in both runs).
    const auto portWrites = [](const std::vector<RecordedEvent>& events) {
        std::vector<std::pair<uint16_t, uint8_t>> writes;
        for (const RecordedEvent& event : events) {
            if (event.kind == RecordedEvent::Kind::PortWrite) {
                writes.emplace_back(event.port, event.value);
            }
        }
        return writes;
    };
    const auto frames = [](const std::vector<RecordedEvent>& events) {
        std::vector<uint64_t> hashes;
        for (const RecordedEvent& event : events) {
            if (event.kind == RecordedEvent::Kind::Frame) {
                hashes.push_back(event.frameHash);
            }
        }
        return hashes;
    };
    EXPECT_TRUE(portWrites(standard.events) == portWrites(withLyingExtension));
    const std::vector<uint64_t> expected = frames(standard.events);
    const std::vector<uint64_t> shown = frames(withLyingExtension);
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        if (shown[i] != expected[i]) {
            EXPECT_EQ(shown[i + 1], expected[i + 1]) << "frames " << i << " and " << i + 1 << " both differ";
        }
    }
    EXPECT_EQ(shown.back(), expected.back());
}

}  // namespace
