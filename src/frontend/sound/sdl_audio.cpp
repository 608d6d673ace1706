/*
 * Plays gathered audio through an SDL device that is fed by queueing rather than by a callback.
 * open() is the way to get an object, and the destructor closes the device and releases the
 * subsystem. Each flush() hands over or drops everything in gathered_, after adding silence if
 * playback is starting or the queue has run dry.
 */
#include "frontend/sound/sdl_audio.h"

#include <vector>

#include "frontend/live/stderr_diversion.h"

namespace frontend {

namespace {

constexpr uint32_t kBytesPerFrame = 4;  // two 16-bit channels

std::string noSoundDevice(const char* reason) {
    return std::string("no sound device (") + reason + "); the presentation plays silent";
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(uint32_t sampleRateHz, std::string& error) {
    // What the sound libraries say while SDL looks for a device is theirs,
    // not the person's: the one line that matters is SDL's error below.
    const StandardErrorDiversion quiet(StandardErrorDiversion::Keep::Nothing);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = noSoundDevice(SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(sampleRateHz);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = nullptr;  // queued, not pulled
    // No changes allowed: SDL converts from this format to the device's.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        // The reason is read before the subsystem is shut down, while it is still SDL's latest
        // error.
        error = noSoundDevice(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused; the first flush() starts it.
    return std::unique_ptr<SdlAudio>(new SdlAudio(device, sampleRateHz));
}

SdlAudio::SdlAudio(SDL_AudioDeviceID device, uint32_t sampleRateHz) : device_(device), sampleRateHz_(sampleRateHz) {}

SdlAudio::~SdlAudio() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* SdlAudio::driverName() const { return SDL_GetCurrentAudioDriver(); }

uint32_t SdlAudio::bytesFor(uint32_t milliseconds) const {
    // Multiplied in 64 bits and rounded down to whole frames before the byte conversion, so
    // channels stay aligned: 32 ms at 44,100 Hz is 1,411 frames, 5,644 bytes.
    return static_cast<uint32_t>(static_cast<uint64_t>(sampleRateHz_) * milliseconds / 1000) * kBytesPerFrame;
}

void SdlAudio::queueSilence(uint32_t milliseconds) {
    const std::vector<uint8_t> silence(bytesFor(milliseconds), 0);
    SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size()));
}

void SdlAudio::flush() {
    const std::size_t frames = gathered_.size() / 2;
    if (frames == 0) {
        return;
    }
    const int16_t* samples = gathered_.data();
    // Read before this call queues anything, since added silence would hide an empty queue.
    const uint32_t queued = SDL_GetQueuedAudioSize(device_);
    if (!started_) {
        queueSilence(kLeadMs);
        SDL_PauseAudioDevice(device_, 0);
        started_ = true;
    } else if (queued == 0) {
        ++stats_.underruns;
        queueSilence(kLeadMs);
    }
    const auto bytes = static_cast<uint32_t>(frames * kBytesPerFrame);
    // A chunk is taken or dropped whole. At 44,100 Hz the limit is 11,025 frames, 44,100 bytes.
    if (queued + bytes <= bytesFor(kMaxQueueMs) && SDL_QueueAudio(device_, samples, bytes) == 0) {
        stats_.framesQueued += frames;
    } else {
        stats_.framesDropped += frames;
    }
    // Cleared after a drop too, so late audio is not offered again.
    gathered_.clear();
}

}  // namespace frontend
