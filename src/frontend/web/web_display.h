#pragma once

// The live display of a web page (the WebAssembly build only): frames go to
// the page's canvas, input comes from its key and pointer events, and a wait
// hands control back to the browser (through Asyncify) until the wall time
// is due or an event arrives. The page's side is in web/page/textshow_page.js.

#include "frontend/live/live_display.h"

namespace frontend {

class WebDisplay : public LiveDisplay {
public:
    void waitForInput(LiveClock::WallClock::time_point deadline) override;
    void pollInput(LiveInputSink& sink) override;
    void present(const pc::vga::Frame& frame, const pc::vga::Vga& vga) override;

private:
    int shownWidth_ = 0;  // of the last frame whose pixels went to the page
};

}  // namespace frontend
