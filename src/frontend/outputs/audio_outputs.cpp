/*
 * Passes the machine's OPL writes and audio to whichever writers open() opened, and finishes them
 * when the run exits. An empty path leaves its writer closed, and the events meant for it are
 * ignored.
 */
#include "frontend/outputs/audio_outputs.h"

namespace frontend {

bool AudioOutputs::open(const std::string& wavPath, const std::string& vgmPath, uint32_t sampleRateHz,
                        std::string& error) {
    wavPath_ = wavPath;
    vgmPath_ = vgmPath;
    if (!wavPath.empty() && !wav_.open(wavPath, sampleRateHz, error)) {
        return false;
    }
    return vgmPath.empty() || vgm_.open(vgmPath, error);
}

void AudioOutputs::onOplWrite(uint64_t timeNs, uint8_t reg, uint8_t value) {
    if (vgm_.isOpen()) {
        vgm_.write(timeNs, reg, value);
    }
}

void AudioOutputs::onAudio(const int16_t* samples, std::size_t frames) {
    if (wav_.isOpen()) {
        wav_.append(samples, frames);
    }
}

void AudioOutputs::onExit(uint64_t timeNs, const pc::RunResult& /*result*/) {
    std::string error;
    // The two files are finished independently, so a failure in one still lets the other complete.
    // A path is listed as written only once its finish succeeded.
    if (wav_.isOpen()) {
        if (wav_.finish(error)) {
            written_.push_back(wavPath_);
        } else {
            errors_.push_back(error);
        }
    }
    if (vgm_.isOpen()) {
        if (vgm_.finish(timeNs, error)) {
            written_.push_back(vgmPath_);
        } else {
            errors_.push_back(error);
        }
    }
}

}  // namespace frontend
