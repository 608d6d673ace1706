#pragma once

// The music as it is made, queued to the host's sound device through SDL,
// which converts it to whatever rate and format the device takes.
//
// The device plays from a queue kept a little ahead of what it is playing:
// the queue starts with kLeadMs of silence, is topped up with the same
// again whenever it runs dry, and drops what would take it past kMaxQueueMs
// (the device's clock and the host's differ a little over a long run). The
// audio is queued a chunk at a time (see LiveAudio).

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/live/live_audio.h"

namespace frontend {

struct AudioQueueStats {
    uint64_t framesQueued = 0;  // audio of the machine handed to the device
    uint64_t framesDropped = 0;
    uint64_t underruns = 0;
};

class SdlAudio : public LiveAudio {
public:
    // With the audio made in chunks of about two frames (27-29 ms), the
    // queue holds 32-60 ms: on average what it held with a frame's worth at
    // a time behind 40 ms of lead.
    static constexpr uint32_t kLeadMs = 32;
    static constexpr uint32_t kMaxQueueMs = 250;

    // Opens the default output device for stereo 16-bit audio at the
    // machine's rate. Returns null, with the reason, when there is none.
    static std::unique_ptr<SdlAudio> open(uint32_t sampleRateHz, std::string& error);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void flush() override;
    const AudioQueueStats& stats() const { return stats_; }
    const char* driverName() const;

private:
    SdlAudio(SDL_AudioDeviceID device, uint32_t sampleRateHz);
    void queueSilence(uint32_t milliseconds);
    uint32_t bytesFor(uint32_t milliseconds) const;

    SDL_AudioDeviceID device_;
    uint32_t sampleRateHz_;
    bool started_ = false;
    AudioQueueStats stats_;
};

}  // namespace frontend
