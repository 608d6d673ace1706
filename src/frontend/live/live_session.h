#pragma once

// Runs the emulated PC for a person watching. The emulation runs lazily: it
// is never ahead of the wall clock, and the process sleeps until there is
// something to do, that is a frame to show, audio to make for the sound
// device, or input. When input wakes it, the emulation first runs up to the
// wall clock's present, so a key enters the keyboard at the emulated time it
// was pressed.
//
// While the program only waits for a key and the picture stays as it is
// (nothing written, no blinking cell or cursor shown), no frame is waited
// for: the frames that pass are run through when the session next wakes,
// and the display keeps showing the picture it has.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/live/live_audio.h"
#include "frontend/live/live_clock.h"
#include "frontend/live/live_display.h"
#include "pc/event_source.h"
#include "pc/machine.h"

namespace frontend {

// How well the frames kept to their times, for the --stats report.
struct PresentationStats {
    // Frames the machine completed while the clock ran, and those of them
    // handed to the display (the others equalled the picture it showed).
    uint64_t framesPlayed = 0;
    uint64_t framesPresented = 0;
    // Times the session slept and woke again.
    uint64_t wakeups = 0;
    std::optional<LiveClock::WallClock::time_point> firstPresent;
    std::optional<LiveClock::WallClock::time_point> lastPresent;
    // Kept only when asked for, these three: when each frame was handed to
    // the display at its time, from its due time on the emulated 70.087 Hz
    // grid, in ms (late positive), and how long the display took to show it;
    std::vector<float> offsetsMs;
    std::vector<float> presentMs;
    // and from a key's arrival to the showing of the first frame completed
    // after the key reached the keyboard, in ms.
    std::vector<float> keyToFrameMs;
    uint64_t clockResets = 0;
    // Kept with the timings: the CPU time the OPL emulator itself took, and
    // the audio it made in it (frames at its rate).
    uint64_t oplCpuNs = 0;
    uint64_t oplFrames = 0;
    uint32_t oplRateHz = 0;
};

// The value below which `fraction` of `values` lie (0 for none).
float percentile(std::vector<float> values, double fraction);
// How far from their times frames were handed to the display (late or
// early alike), in ms.
std::vector<float> offsetDistancesMs(const PresentationStats& stats);

class LiveSession : public pc::MachineObserver, public pc::EventSource, private LiveInputSink {
public:
    // The music's audio is made and handed to the sound device at least this
    // much at a time (so at every second frame while frames are shown).
    static constexpr uint64_t kAudioChunkNs = 27'000'000;
    // The longest the session sleeps before the emulation catches up with
    // the wall clock, whatever it waits for (so whatever watches the machine
    // sees its frames and sound at least this often).
    static constexpr auto kLongestSleep = std::chrono::seconds(1);

    // Adds itself to the machine as observer and event source. The clock
    // starts with the first frame, which is shown at once. `audio`, when
    // given, is where the music's sound goes. With `keepTimings` every
    // frame's and key's timing is kept for the stats.
    LiveSession(pc::Machine& machine, LiveDisplay& display, LiveAudio* audio = nullptr, bool keepTimings = false);

    void onFrame(const pc::vga::Frame& frame) override;
    uint64_t nextEventNs() const override;
    void processEventsAt(uint64_t nowNs) override;
    void onExit(uint64_t timeNs, const pc::RunResult& result) override;
    const PresentationStats& stats() const { return stats_; }

private:
    // The music driver's chip, when the timings are kept and audio is made.
    pc::fmdriver::OplChip* timedChip() const;
    // The emulated time the session must next be awake at.
    uint64_t nextWakeNs(uint64_t nowNs) const;
    // Sleeps until the wall clock reaches emulated time `emulatedNs`, a key
    // comes or kLongestSleep has passed; returns the emulated time the
    // emulation may run up to: `emulatedNs`, the key's time, or the present.
    uint64_t sleepUntil(uint64_t emulatedNs);
    // Sleeps until emulated time `emulatedNs` is due, taking input meanwhile
    // (a key's time is served afterwards).
    void holdUntil(uint64_t emulatedNs);
    void takeInput();
    void makeAudioUpTo(uint64_t nowNs);
    void present(const pc::vga::Frame& frame, bool atItsTime);
    uint64_t keyArrivalNs() const;
    void keyBytes(std::span<const uint8_t> bytes) override;
    void keyStroke(std::span<const uint8_t> makeCodes, std::span<const uint8_t> breakCodes) override;
    void stop(int exitCode, std::string reason) override;
    void continued() override;
    void noteKeyArrival(uint64_t arrivalNs);

    pc::Machine& machine_;
    LiveDisplay& display_;
    LiveAudio* audio_;
    LiveClock clock_;
    bool keepTimings_;
    bool started_ = false;
    bool ended_ = false;
    uint64_t nextEventNs_ = pc::kNever;
    uint64_t nextAudioNs_ = 0;
    std::optional<uint64_t> keyCame_;
    // The last frame completed, when the display was not handed it (it
    // equalled the picture shown).
    std::optional<pc::vga::Frame> unshownFrame_;
    std::optional<std::pair<int, std::string>> stopRequest_;
    // Keys that arrived, by emulated arrival time, waiting for a frame.
    std::vector<std::pair<uint64_t, LiveClock::WallClock::time_point>> pendingKeys_;
    PresentationStats stats_;
};

}  // namespace frontend
