#include "frontend/live/live_session.h"

#include <algorithm>
#include <utility>

#include "frontend/common/presentation_run.h"
#include "pc/fmdriver/resident_driver.h"

namespace frontend {

namespace {

float millisecondsBetween(LiveClock::WallClock::time_point from, LiveClock::WallClock::time_point to) {
    return std::chrono::duration<float, std::milli>(to - from).count();
}

}  // namespace

float percentile(std::vector<float> values, double fraction) {
    if (values.empty()) {
        return 0.0f;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

std::vector<float> offsetDistancesMs(const PresentationStats& stats) {
    std::vector<float> distances;
    distances.reserve(stats.offsetsMs.size());
    for (const float offset : stats.offsetsMs) {
        distances.push_back(offset < 0 ? -offset : offset);
    }
    return distances;
}

LiveSession::LiveSession(pc::Machine& machine, LiveDisplay& display, LiveAudio* audio, bool keepTimings)
    : machine_(machine), display_(display), audio_(audio), keepTimings_(keepTimings) {
    machine_.addObserver(this);
    machine_.addEventSource(this);
    if (pc::fmdriver::OplChip* chip = timedChip()) {
        chip->keepCpuTime();
    }
}

pc::fmdriver::OplChip* LiveSession::timedChip() const {
    pc::fmdriver::ResidentDriver* driver = machine_.musicDriver();
    return keepTimings_ && driver != nullptr ? driver->chip() : nullptr;
}

// The stats outlive the machine: what its chip took is noted at the end.
void LiveSession::onExit(uint64_t /*timeNs*/, const pc::RunResult& /*result*/) {
    if (const pc::fmdriver::OplChip* chip = timedChip()) {
        stats_.oplCpuNs = chip->cpuTimeNs();
        stats_.oplFrames = chip->framesRendered();
        stats_.oplRateHz = chip->sampleRateHz();
    }
}

uint64_t LiveSession::nextEventNs() const { return ended_ ? pc::kNever : nextEventNs_; }

// The next frame, unless the program only waits for a key: then the next
// frame that can look different, or the next chunk of audio.
uint64_t LiveSession::nextWakeNs(uint64_t nowNs) const {
    if (!machine_.waitingForKey()) {
        return machine_.vga().nextFrameReadyNs();
    }
    uint64_t wake = machine_.vga().nextPictureChangeNs();
    if (audio_ != nullptr && machine_.musicDriver() != nullptr) {
        wake = std::min(wake, nextAudioNs_);
    }
    return std::max(wake, nowNs + 1);
}

// The emulation has come up to the wall clock: make what is due now, then
// sleep until the next thing to do. A key that wakes the session lets the
// emulation run up to the key's own time first.
void LiveSession::processEventsAt(uint64_t nowNs) {
    makeAudioUpTo(nowNs);
    if (unshownFrame_) {
        present(*unshownFrame_, false);
    }
    nextEventNs_ = std::max(sleepUntil(nextWakeNs(nowNs)), nowNs + 1);
}

uint64_t LiveSession::sleepUntil(uint64_t emulatedNs) {
    const LiveClock::WallClock::time_point start = LiveClock::WallClock::now();
    for (;;) {
        takeInput();
        if (keyCame_) {
            const uint64_t keyNs = *keyCame_;
            keyCame_.reset();
            return keyNs;
        }
        // Found again each time round: the input may have moved the clock's
        // anchor (the process was stopped and continued).
        const LiveClock::WallClock::time_point due =
            emulatedNs == pc::kNever ? LiveClock::WallClock::time_point::max() : clock_.wallTimeOf(emulatedNs);
        const LiveClock::WallClock::time_point now = LiveClock::WallClock::now();
        if (now >= due) {
            if (clock_.catchUp(emulatedNs, now)) {
                ++stats_.clockResets;
            }
            return emulatedNs;
        }
        if (now - start >= kLongestSleep) {
            return clock_.emulatedTimeAt(now);
        }
        display_.waitForInput(due - start > kLongestSleep ? start + kLongestSleep : due);
        ++stats_.wakeups;
    }
}

void LiveSession::holdUntil(uint64_t emulatedNs) {
    for (;;) {
        takeInput();
        const LiveClock::WallClock::time_point due = clock_.wallTimeOf(emulatedNs);  // as in sleepUntil
        if (LiveClock::WallClock::now() >= due) {
            return;
        }
        display_.waitForInput(due);
        ++stats_.wakeups;
    }
}

void LiveSession::takeInput() {
    display_.pollInput(*this);
    if (stopRequest_ && machine_.programRunning()) {
        ended_ = true;
        auto [exitCode, reason] = std::move(*stopRequest_);
        machine_.endProgram(pc::RunOutcome::Stopped, exitCode, std::move(reason));
    }
}

void LiveSession::makeAudioUpTo(uint64_t nowNs) {
    pc::fmdriver::ResidentDriver* driver = machine_.musicDriver();
    if (audio_ == nullptr || driver == nullptr || nowNs < nextAudioNs_) {
        return;
    }
    driver->renderAudioUpTo(nowNs);
    audio_->flush();
    nextAudioNs_ = nowNs + kAudioChunkNs;
}

void LiveSession::onFrame(const pc::vga::Frame& frame) {
    if (ended_) {
        return;  // the run is over; this is the last frame handed out
    }
    if (!started_) {
        clock_.start(frame.readyNs, LiveClock::WallClock::now());
        started_ = true;
        nextEventNs_ = frame.readyNs;
        nextAudioNs_ = frame.readyNs;
    }
    ++stats_.framesPlayed;
    const bool awaited = frame.readyNs >= nextEventNs_;
    if (!awaited && !frame.changed) {
        unshownFrame_ = frame;  // the display shows this picture already
        return;
    }
    // A frame that changed while the session slept past it (the program
    // stopped waiting, or ended) is shown now, and the session is due again.
    nextEventNs_ = std::min(nextEventNs_, frame.readyNs);
    holdUntil(frame.readyNs);  // never shown before its time
    present(frame, awaited);
}

void LiveSession::present(const pc::vga::Frame& frame, bool atItsTime) {
    unshownFrame_.reset();
    const LiveClock::WallClock::time_point handed = LiveClock::WallClock::now();
    display_.present(frame, machine_.vga());
    const LiveClock::WallClock::time_point shown = LiveClock::WallClock::now();
    if (!stats_.firstPresent) {
        stats_.firstPresent = shown;
    }
    stats_.lastPresent = shown;
    ++stats_.framesPresented;
    if (!keepTimings_) {
        return;
    }
    if (atItsTime) {
        stats_.offsetsMs.push_back(millisecondsBetween(clock_.wallTimeOf(frame.readyNs), handed));
        stats_.presentMs.push_back(millisecondsBetween(handed, shown));
    }
    std::erase_if(pendingKeys_, [&](const auto& key) {
        if (frame.readyNs <= key.first) {
            return false;
        }
        stats_.keyToFrameMs.push_back(millisecondsBetween(key.second, shown));
        return true;
    });
}

// A key is taken to have come at the wall clock's present: the emulation is
// never ahead of it, so that is a time still to come for the machine.
uint64_t LiveSession::keyArrivalNs() const {
    return std::max(machine_.nowNs(), clock_.emulatedTimeAt(LiveClock::WallClock::now()));
}

void LiveSession::noteKeyArrival(uint64_t arrivalNs) {
    keyCame_ = keyCame_ ? std::min(*keyCame_, arrivalNs) : arrivalNs;
    if (keepTimings_) {
        pendingKeys_.emplace_back(arrivalNs, LiveClock::WallClock::now());
    }
}

void LiveSession::keyBytes(std::span<const uint8_t> bytes) {
    const uint64_t arrivalNs = keyArrivalNs();
    machine_.keyboard().scheduleBytes(arrivalNs, bytes);
    noteKeyArrival(arrivalNs);
}

void LiveSession::keyStroke(std::span<const uint8_t> makeCodes, std::span<const uint8_t> breakCodes) {
    const uint64_t arrivalNs = keyArrivalNs();
    machine_.keyboard().scheduleBytes(arrivalNs, makeCodes);
    machine_.keyboard().scheduleBytes(arrivalNs + kKeyHoldNs, breakCodes);
    noteKeyArrival(arrivalNs);
}

void LiveSession::stop(int exitCode, std::string reason) {
    if (!stopRequest_) {
        stopRequest_.emplace(exitCode, std::move(reason));
    }
}

// While the process stood still, the wall clock ran on: the emulation goes
// on from where it was, its present due now, rather than racing through the
// minutes it missed (a key that comes next would otherwise be due minutes
// ahead of the machine, and the machine run up to it at once). The machine
// is never ahead of the wall clock and, while frames are shown or the sound
// plays, at most a frame or a chunk of audio behind it.
void LiveSession::continued() {
    clock_.start(machine_.nowNs(), LiveClock::WallClock::now());
    ++stats_.clockResets;
}

}  // namespace frontend
