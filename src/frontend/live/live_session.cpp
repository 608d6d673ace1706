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

LiveSession::LiveSession(pc::Machine& machine, LiveDisplay& display, bool keepTimings)
    : machine_(machine), display_(display), keepTimings_(keepTimings) {
    machine_.addObserver(this);
    machine_.addEventSource(this);
}

uint64_t LiveSession::nextEventNs() const { return ended_ ? pc::kNever : nextPaceNs_; }

void LiveSession::processEventsAt(uint64_t nowNs) {
    holdUntil(nowNs);
    nextPaceNs_ = nowNs + kPaceStepNs;
}

LiveClock::WallClock::time_point LiveSession::holdUntil(uint64_t emulatedNs) {
    const LiveClock::WallClock::time_point due = clock_.wallTimeOf(emulatedNs);
    for (;;) {
        display_.pollInput(*this);
        if (stopRequest_ && machine_.programRunning()) {
            ended_ = true;
            auto [exitCode, reason] = std::move(*stopRequest_);
            machine_.endProgram(pc::RunOutcome::Stopped, exitCode, std::move(reason));
        }
        const LiveClock::WallClock::time_point now = LiveClock::WallClock::now();
        if (now >= due) {
            if (clock_.catchUp(emulatedNs, now)) {
                ++stats_.clockResets;
            }
            return now;
        }
        display_.waitForInput(due);
    }
}

void LiveSession::onFrame(const pc::vga::Frame& frame) {
    if (ended_) {
        return;  // the run is over; this is the last frame handed out
    }
    if (!started_) {
        clock_.start(frame.readyNs, LiveClock::WallClock::now());
        nextPaceNs_ = frame.readyNs + kPaceStepNs;
        started_ = true;
    }
    // The audio up to this moment, queued before the wait so the sound
    // device always has some in hand.
    if (pc::fmdriver::ResidentDriver* driver = machine_.musicDriver()) {
        driver->renderAudioUpTo(frame.readyNs);
    }
    const LiveClock::WallClock::time_point due = clock_.wallTimeOf(frame.readyNs);
    const LiveClock::WallClock::time_point handed = holdUntil(frame.readyNs);

    display_.present(frame, machine_.vga());
    const LiveClock::WallClock::time_point shown = LiveClock::WallClock::now();
    if (!stats_.firstPresent) {
        stats_.firstPresent = shown;
    }
    ++stats_.framesPresented;
    if (!keepTimings_) {
        return;
    }
    stats_.offsetsMs.push_back(millisecondsBetween(due, handed));
    stats_.presentMs.push_back(millisecondsBetween(handed, shown));
    std::erase_if(pendingKeys_, [&](const auto& key) {
        if (frame.readyNs <= key.first) {
            return false;
        }
        stats_.keyToFrameMs.push_back(millisecondsBetween(key.second, shown));
        return true;
    });
}

void LiveSession::noteKeyArrival() {
    if (keepTimings_) {
        pendingKeys_.emplace_back(machine_.nowNs(), LiveClock::WallClock::now());
    }
}

void LiveSession::keyBytes(std::span<const uint8_t> bytes) {
    machine_.keyboard().scheduleBytes(machine_.nowNs(), bytes);
    noteKeyArrival();
}

void LiveSession::keyStroke(std::span<const uint8_t> makeCodes, std::span<const uint8_t> breakCodes) {
    machine_.keyboard().scheduleBytes(machine_.nowNs(), makeCodes);
    machine_.keyboard().scheduleBytes(machine_.nowNs() + kKeyHoldNs, breakCodes);
    noteKeyArrival();
}

void LiveSession::stop(int exitCode, std::string reason) {
    if (!stopRequest_) {
        stopRequest_.emplace(exitCode, std::move(reason));
    }
}

}  // namespace frontend
