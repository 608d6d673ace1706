#pragma once

// The sound outputs of a run: --wav (the driver's audio as 16-bit PCM, in
// step with the frames) and --vgm (every OPL register write as a VGM log).

#include <string>
#include <vector>

#include "frontend/outputs/vgm_writer.h"
#include "frontend/outputs/wav_writer.h"
#include "pc/machine.h"

namespace frontend {

class AudioOutputs : public pc::MachineObserver {
public:
    bool open(const std::string& wavPath, const std::string& vgmPath, uint32_t sampleRateHz, std::string& error);
    void onOplWrite(uint64_t timeNs, uint8_t reg, uint8_t value) override;
    void onAudio(const int16_t* samples, std::size_t frames) override;
    void onExit(uint64_t timeNs, const pc::RunResult& result) override;

    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& written() const { return written_; }

private:
    WavWriter wav_;
    VgmWriter vgm_;
    std::string wavPath_;
    std::string vgmPath_;
    std::vector<std::string> errors_;
    std::vector<std::string> written_;
};

}  // namespace frontend
