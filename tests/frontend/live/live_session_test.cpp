#include "frontend/live/live_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>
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

void exitToDos() {
    hw::RegisterSet registers;
    registers.ax = 0x4C00;
    hw::softwareInterrupt(0x21, registers);
}

// Waits for Enter on the keyboard port, then ends: on the power-on screen
// nothing changes meanwhile but the cursor's blink.
void waitForEnter() {
    while (hw::readPort(0x60) != 0x1C) {
    }
    exitToDos();
}

// Writes a new character at every vertical retrace, until Enter comes.
void animateUntilEnter() {
    uint8_t glyph = 0;
    for (uint16_t cell = 0; hw::readPort(0x60) != 0x1C; cell = static_cast<uint16_t>((cell + 1) % 80)) {
        hw::writeText(static_cast<uint16_t>(cell * 2), glyph++);
        while ((hw::readPort(0x3DA) & 0x08) == 0) {
        }
        while ((hw::readPort(0x3DA) & 0x08) != 0) {
        }
    }
    exitToDos();
}

// A display that sleeps as asked and, at the frame or the wall time the test
// names, gives the input the test wants (as a person would, waking the
// session's sleep).
class ScriptedDisplay : public frontend::LiveDisplay {
public:
    void waitForInput(Clock::time_point deadline) override {
        ++waits;
        if (actAfter && !presented.empty() && !acted) {
            deadline = std::min(deadline, shownAt.front() + *actAfter);
        }
        std::this_thread::sleep_until(deadline);
    }
    void pollInput(frontend::LiveInputSink& sink) override {
        if (acted || presented.empty()) {
            return;
        }
        const bool due = actAfter ? Clock::now() >= shownAt.front() + *actAfter : presented.size() >= actAtFrame;
        if (due) {
            acted = true;
            actedAt = Clock::now();
            action(sink);
        }
    }
    void present(const pc::vga::Frame& frame, const pc::vga::Vga&) override {
        presented.push_back(frame.number);
        if (frame.changed) {
            changed.push_back(frame.number);
        }
        readyNs.push_back(frame.readyNs);
        shownAt.push_back(Clock::now());
    }

    std::size_t actAtFrame = 0;
    std::optional<Clock::duration> actAfter;
    std::function<void(frontend::LiveInputSink&)> action;
    bool acted = false;
    Clock::time_point actedAt;
    int waits = 0;
    std::vector<uint64_t> presented;
    std::vector<uint64_t> changed;
    std::vector<uint64_t> readyNs;
    std::vector<Clock::time_point> shownAt;
};

// The sound as the session hands it over: how much at each flush.
class GatheringAudio : public frontend::LiveAudio {
public:
    void flush() override {
        if (!gathered_.empty()) {
            flushed.push_back(gathered_.size() / 2);
        }
        gathered_.clear();
    }
    std::vector<std::size_t> flushed;
};

void pressEnter(frontend::LiveInputSink& sink) {
    const uint8_t make[] = {0x1C};
    const uint8_t release[] = {0x9C};
    sink.keyStroke(make, release);
}

// With `stats`, the session keeps its timings and they are put there.
frontend::PresentationResult runLiveWith(ScriptedDisplay& display, void (*entry)(), GatheringAudio* audio = nullptr,
                                         frontend::PresentationStats* stats = nullptr) {
    pc::ProgramImage program = app::playerProgram();
    program.entry = entry;
    frontend::PresentationOptions options;
    options.machine.keyWaitLimitNs = pc::kNever;
    options.machine.synthesizeAudio = audio != nullptr;
    if (audio != nullptr) {
        options.observers.push_back(audio);
    }
    std::unique_ptr<frontend::LiveSession> session;
    options.prepareMachine = [&](pc::Machine& machine) {
        session = std::make_unique<frontend::LiveSession>(machine, display, audio, stats != nullptr);
    };
    frontend::PresentationResult result = frontend::runPresentation(program, options);
    if (stats != nullptr && session) {
        *stats = session->stats();
    }
    return result;
}

constexpr auto kFrame = std::chrono::nanoseconds(14'268'000);

TEST(LiveSession, AMovingPictureIsShownFrameByFrameAtItsTimes) {
    ScriptedDisplay display;
    display.actAtFrame = 10;
    display.action = pressEnter;
    const frontend::PresentationResult result = runLiveWith(display, &animateUntilEnter);
    ASSERT_EQ(result.run.outcome, pc::RunOutcome::Exited);
    ASSERT_GE(display.presented.size(), 10u);
    for (std::size_t i = 1; i < display.presented.size(); ++i) {
        EXPECT_EQ(display.presented[i], display.presented[i - 1] + 1);
    }
    // Frames were shown at their times on the wall clock, never before:
    // 14.27 ms apart (the first one as the clock started). The last is the
    // frame in progress when the program ended.
    for (std::size_t i = 1; i + 1 < display.presented.size(); ++i) {
        EXPECT_GE(display.shownAt[i] - display.shownAt[0], static_cast<int64_t>(i) * kFrame - 2ms) << i;
    }
    // The key came as the 11th frame was due, and ended the run in it.
    EXPECT_LT(result.run.endNs, display.readyNs[0] + 11 * 14'268'000ull);
}

// A still screen: the session sleeps from one change of the picture (the
// cursor's blink, every 16 frames) to the next and wakes otherwise only to
// hand the sound over in chunks; the key enters at the moment it came.
TEST(LiveSession, AStillScreenSleepsBetweenChangesAndTheKeyEntersWhenItCame) {
    ScriptedDisplay display;
    display.actAfter = 400ms;
    display.action = pressEnter;
    GatheringAudio audio;
    const frontend::PresentationResult result = runLiveWith(display, &waitForEnter, &audio);
    ASSERT_EQ(result.run.outcome, pc::RunOutcome::Exited);
    ASSERT_TRUE(display.acted);

    // Changed: the first two frames (the first was drawn while the machine
    // set its mode at power-on), then only the cursor's changes. The display
    // is handed the picture it already shows only when the session wakes
    // anyway.
    ASSERT_GE(display.changed.size(), 3u);
    EXPECT_LE(display.changed.size(), 6u);
    for (std::size_t i = 2; i < display.changed.size(); ++i) {
        EXPECT_EQ(display.changed[i] % 16, 0u) << display.changed[i];
    }
    // A sleep for each chunk of sound and each change, not one a frame.
    EXPECT_LE(display.waits, 400 / 27 + static_cast<int>(display.changed.size()) + 4);
    EXPECT_LE(static_cast<int>(display.presented.size()), display.waits + 2);

    // The sound went in chunks of at least 27 ms (the first up to the first
    // frame, the last up to the end).
    ASSERT_GE(audio.flushed.size(), 3u);
    for (std::size_t i = 1; i + 1 < audio.flushed.size(); ++i) {
        EXPECT_GE(audio.flushed[i], 49716u * 27 / 1000) << i;
    }

    // The program saw the key at the emulated time of its wall-clock moment
    // (the run ends a few port reads after it).
    const auto keyAfterStart = std::chrono::duration_cast<std::chrono::nanoseconds>(display.actedAt - display.shownAt[0]);
    const auto endAfterStart = static_cast<int64_t>(result.run.endNs - display.readyNs[0]);
    EXPECT_NEAR(static_cast<double>(endAfterStart), static_cast<double>(keyAfterStart.count()), 500'000.0);
}

// What the OPL emulator itself costs, against which a live run's own cost
// is told: the CPU its rendering took, for all the audio the run made.
TEST(LiveSession, KeptTimingsSayWhatTheOplEmulatorTookForTheAudio) {
    ScriptedDisplay display;
    display.actAfter = 200ms;
    display.action = pressEnter;
    GatheringAudio audio;
    frontend::PresentationStats stats;
    const auto start = Clock::now();
    const frontend::PresentationResult result = runLiveWith(display, &waitForEnter, &audio, &stats);
    const auto wall = Clock::now() - start;
    ASSERT_EQ(result.run.outcome, pc::RunOutcome::Exited);

    std::size_t framesMade = 0;
    for (const std::size_t frames : audio.flushed) {
        framesMade += frames;
    }
    EXPECT_EQ(stats.oplFrames, framesMade);
    EXPECT_EQ(stats.oplRateHz, 49716u);
    EXPECT_GT(stats.oplCpuNs, 0u);
    EXPECT_LT(stats.oplCpuNs, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()));
}

TEST(LiveSession, AStopEndsTheRunAtOnceWithItsCode) {
    ScriptedDisplay display;
    display.actAtFrame = 3;
    display.action = [](frontend::LiveInputSink& sink) { sink.stop(frontend::kExitStopped, "stopped with Escape"); };
    const frontend::PresentationResult result = runLiveWith(display, &animateUntilEnter);
    EXPECT_EQ(result.run.outcome, pc::RunOutcome::Stopped);
    EXPECT_EQ(result.run.exitCode, 6);
    EXPECT_EQ(result.run.message, "stopped with Escape");
    EXPECT_EQ(display.presented.size(), 3u);  // nothing more shown after the stop
}

// The process stopped (a second, here) and continued: the emulation goes
// on from where it was. A key pressed after it is the machine's next moment,
// not one a second ahead that the machine would be run up to at once.
TEST(LiveSession, AfterTheProcessStoodStillTheEmulationGoesOnFromWhereItWas) {
    ScriptedDisplay display;
    display.actAfter = 200ms;
    constexpr auto kStoodStill = 1s;
    display.action = [&](frontend::LiveInputSink& sink) {
        std::this_thread::sleep_for(kStoodStill);
        sink.continued();
        pressEnter(sink);
    };
    frontend::PresentationStats stats;
    const frontend::PresentationResult result = runLiveWith(display, &waitForEnter, nullptr, &stats);
    ASSERT_EQ(result.run.outcome, pc::RunOutcome::Exited);
    ASSERT_TRUE(display.acted);
    // The key (and the end a few port reads after it) came at the emulated
    // time of the moment the process stopped, give or take the cursor's
    // blink the session last woke for (16 frames).
    const auto stopAfterStart = std::chrono::duration_cast<std::chrono::nanoseconds>(display.actedAt - display.shownAt[0]);
    const auto endAfterStart = static_cast<int64_t>(result.run.endNs - display.readyNs[0]);
    EXPECT_LE(endAfterStart, stopAfterStart.count() + 50'000'000) << "the time it stood still was caught up";
    EXPECT_GE(endAfterStart, stopAfterStart.count() - 16 * 14'268'000);
    EXPECT_EQ(stats.clockResets, 1u);
}

}  // namespace
