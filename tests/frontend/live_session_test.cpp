#include "frontend/live/live_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/player_program.h"
#include "core/hw/hw.h"
#include "frontend/common/presentation_run.h"

namespace {

using frontend::LiveClock;
using Clock = LiveClock::WallClock;
using namespace std::chrono_literals;

TEST(LiveClock, EmulatedTimeIsDueAtTheAnchorPlusItsDistance) {
    LiveClock clock;
    const Clock::time_point start = Clock::now();
    clock.start(1'000'000'000, start);
    EXPECT_EQ(clock.wallTimeOf(1'000'000'000), start);
    EXPECT_EQ(clock.wallTimeOf(1'500'000'000), start + 500ms);
    EXPECT_FALSE(clock.catchUp(1'500'000'000, start + 500ms + LiveClock::kMaxLag));
    EXPECT_EQ(clock.wallTimeOf(1'500'000'000), start + 500ms);
    // Far behind: the anchor moves instead of the emulation racing on.
    EXPECT_TRUE(clock.catchUp(1'500'000'000, start + 2s));
    EXPECT_EQ(clock.wallTimeOf(1'600'000'000), start + 2s + 100ms);
}

// Waits for Enter on the keyboard port, then ends.
void waitForEnter() {
    while (hw::readPort(0x60) != 0x1C) {
    }
    hw::RegisterSet registers;
    registers.ax = 0x4C00;
    hw::softwareInterrupt(0x21, registers);
}

// A display that sleeps as asked and, at the frame the test names, gives
// the input the test wants.
class ScriptedDisplay : public frontend::LiveDisplay {
public:
    void waitForInput(Clock::time_point deadline) override { std::this_thread::sleep_until(deadline); }
    void pollInput(frontend::LiveInputSink& sink) override {
        if (!acted && presented.size() >= actAtFrame) {
            acted = true;
            action(sink);
        }
    }
    void present(const pc::vga::Frame& frame, const pc::vga::Vga&) override {
        presented.push_back(frame.number);
        shownAt.push_back(Clock::now());
    }

    std::size_t actAtFrame = 0;
    std::function<void(frontend::LiveInputSink&)> action;
    bool acted = false;
    std::vector<uint64_t> presented;
    std::vector<Clock::time_point> shownAt;
};

frontend::PresentationResult runLiveWith(ScriptedDisplay& display) {
    pc::ProgramImage program = app::playerProgram();
    program.entry = &waitForEnter;
    frontend::PresentationOptions options;
    options.machine.keyWaitLimitNs = pc::kNever;
    std::unique_ptr<frontend::LiveSession> session;
    options.prepareMachine = [&](pc::Machine& machine) {
        session = std::make_unique<frontend::LiveSession>(machine, display);
    };
    return frontend::runPresentation(program, options);
}

TEST(LiveSession, KeysFromTheDisplayReachTheProgramAndFramesKeepTime) {
    ScriptedDisplay display;
    display.actAtFrame = 10;
    display.action = [](frontend::LiveInputSink& sink) {
        const uint8_t make[] = {0x1C};
        const uint8_t release[] = {0x9C};
        sink.keyStroke(make, release);
    };
    const frontend::PresentationResult result = runLiveWith(display);
    ASSERT_EQ(result.run.outcome, pc::RunOutcome::Exited);
    ASSERT_GE(display.presented.size(), 10u);
    for (std::size_t i = 1; i < display.presented.size(); ++i) {
        EXPECT_EQ(display.presented[i], display.presented[i - 1] + 1);
    }
    // Ten frames of 14.27 ms went by on the wall clock, not faster.
    // Frames were shown at their times on the wall clock, never before:
    // 14.27 ms apart (the first one as the clock started). The last is the
    // frame in progress when the program ended.
    constexpr auto kFrame = std::chrono::nanoseconds(14'268'000);
    for (std::size_t i = 1; i + 1 < display.presented.size(); ++i) {
        EXPECT_GE(display.shownAt[i] - display.shownAt[0], static_cast<int64_t>(i) * kFrame - 2ms) << i;
    }
    // The key entered at the emulated time it came: within a frame or so.
    EXPECT_LT(result.run.endNs, 12 * 14'268'000ull);
}

TEST(LiveSession, AStopEndsTheRunAtOnceWithItsCode) {
    ScriptedDisplay display;
    display.actAtFrame = 3;
    display.action = [](frontend::LiveInputSink& sink) { sink.stop(frontend::kExitStopped, "stopped with Escape"); };
    const frontend::PresentationResult result = runLiveWith(display);
    EXPECT_EQ(result.run.outcome, pc::RunOutcome::Stopped);
    EXPECT_EQ(result.run.exitCode, 6);
    EXPECT_EQ(result.run.message, "stopped with Escape");
    EXPECT_EQ(display.presented.size(), 3u);  // nothing more shown after the stop
}

}  // namespace
