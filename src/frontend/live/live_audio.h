#pragma once

// Where a live run's sound goes. The music's audio is gathered as the machine
// makes it and handed to the sound device a chunk at a time, when the live
// session says the audio is made up to its present time, so the device's
// queue is topped up at a steady pace rather than at every register write.

#include <vector>

#include "pc/machine.h"

namespace frontend {

class LiveAudio : public pc::MachineObserver {
public:
    void onAudio(const int16_t* samples, std::size_t frames) final {
        gathered_.insert(gathered_.end(), samples, samples + frames * 2);
    }
    // Hands the audio gathered so far to the device (and empties it).
    virtual void flush() = 0;
    // The end of the run: the last of the audio goes too.
    void onExit(uint64_t /*timeNs*/, const pc::RunResult& /*result*/) override { flush(); }

protected:
    // Interleaved stereo frames not handed over yet.
    std::vector<int16_t> gathered_;
};

}  // namespace frontend
