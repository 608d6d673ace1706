/*
 * Hands the gathered samples to the page as a view into the WebAssembly heap, then empties the
 * buffer for the next chunk.
 */
#include "frontend/web/web_audio.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, textshowPageAudio, (const int16_t* samples, int frames), {
    Module.textshowPage.audio(HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2), frames);
});
// clang-format on

namespace frontend {

void WebAudio::flush() {
    if (!gathered_.empty()) {
        // Two samples make one frame.
        textshowPageAudio(gathered_.data(), static_cast<int>(gathered_.size() / 2));
        gathered_.clear();
    }
}

}  // namespace frontend
