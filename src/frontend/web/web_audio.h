#pragma once

// The music as it is made, posted to the page's audio worklet (the
// WebAssembly build only), which keeps it a little ahead of what it plays
// and converts it to the audio context's rate.

#include "pc/machine.h"

namespace frontend {

class WebAudio : public pc::MachineObserver {
public:
    void onAudio(const int16_t* samples, std::size_t frames) override;
};

}  // namespace frontend
