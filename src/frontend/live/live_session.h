#pragma once

// Runs the emulated PC for a person watching: holds the emulated clock to the
// wall clock (the process sleeps whenever the emulation is ahead, waking for
// input), puts the person's keys into the keyboard at the emulated time they
// arrive, presents every frame at its time on the emulated 70 Hz grid, and
// keeps the music's audio flowing.
//
// Between frames the clock is held every kPaceStepNs as well, so the
// emulation is never more than that ahead of the wall clock and a key is
// seen by the program at (nearly) the moment it was pressed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/live/live_clock.h"
#include "frontend/live/live_display.h"
#include "pc/event_source.h"
#include "pc/machine.h"

namespace frontend {

// How well the frames kept to their times, for the --stats report.
struct PresentationStats {
    uint64_t framesPresented = 0;
    std::optional<LiveClock::WallClock::time_point> firstPresent;
    // Kept only when asked for, these three: when each frame was handed to
    // the display, from its due time on the emulated 70.087 Hz grid, in ms
    // (late positive), and how long the display took to show it;
    std::vector<float> offsetsMs;
    std::vector<float> presentMs;
    // and from a key's arrival to the showing of the first frame completed
    // after the key reached the keyboard, in ms.
    std::vector<float> keyToFrameMs;
    uint64_t clockResets = 0;
};

// The value below which `fraction` of `values` lie (0 for none).
float percentile(std::vector<float> values, double fraction);
// How far from their times frames were handed to the display (late or
// early alike), in ms.
std::vector<float> offsetDistancesMs(const PresentationStats& stats);

class LiveSession : public pc::MachineObserver, public pc::EventSource, private LiveInputSink {
public:
    static constexpr uint64_t kPaceStepNs = 2'000'000;

    // Adds itself to the machine as observer and event source. The clock
    // starts with the first frame, which is shown at once. With `keepTimings`
    // every frame's and key's timing is kept for the stats.
    LiveSession(pc::Machine& machine, LiveDisplay& display, bool keepTimings = false);

    void onFrame(const pc::vga::Frame& frame) override;
    uint64_t nextEventNs() const override;
    void processEventsAt(uint64_t nowNs) override;
    const PresentationStats& stats() const { return stats_; }

private:
    // Sleeps until the emulated time is due, taking input meanwhile; returns
    // the wall time it woke at.
    LiveClock::WallClock::time_point holdUntil(uint64_t emulatedNs);
    void keyBytes(std::span<const uint8_t> bytes) override;
    void keyStroke(std::span<const uint8_t> makeCodes, std::span<const uint8_t> breakCodes) override;
    void stop(int exitCode, std::string reason) override;
    void noteKeyArrival();

    pc::Machine& machine_;
    LiveDisplay& display_;
    LiveClock clock_;
    bool keepTimings_;
    bool started_ = false;
    bool ended_ = false;
    uint64_t nextPaceNs_ = pc::kNever;
    std::optional<std::pair<int, std::string>> stopRequest_;
    // Keys that arrived, by emulated arrival time, waiting for a frame.
    std::vector<std::pair<uint64_t, LiveClock::WallClock::time_point>> pendingKeys_;
    PresentationStats stats_;
};

}  // namespace frontend
