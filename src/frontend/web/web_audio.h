#pragma once

// The music as it is made, posted to the page's audio worklet a chunk at a
// time (the WebAssembly build only), which keeps it a little ahead of what it
// plays and converts it to the audio context's rate.

#include "frontend/live/live_audio.h"

namespace frontend {

class WebAudio : public LiveAudio {
public:
    void flush() override;
};

}  // namespace frontend
