#include "frontend/web/web_display.h"

#include <emscripten.h>

#include <array>
#include <string_view>

#include "frontend/common/key_script.h"
#include "frontend/web/web_keys.h"

namespace {

// What the page queued, one event at a time (see takeInput in the page).
enum class PageInput { None = 0, KeyDown = 1, KeyUp = 2, Tap = 3 };

}  // namespace

// clang-format off
EM_ASYNC_JS(void, textshowPageWait, (double milliseconds), {
    await Module.textshowPage.wait(milliseconds);
});

EM_JS(int, textshowPageTakeInput, (char* code, int capacity), {
    return Module.textshowPage.takeInput(code, capacity);
});

EM_JS(void, textshowPagePresent, (const void* rgba, int width, int height, int stride, double frameNumber), {
    const pixels = rgba ? HEAPU8.subarray(rgba, rgba + stride * height * 4) : null;
    Module.textshowPage.present(pixels, width, height, stride, frameNumber);
});
// clang-format on

namespace frontend {

void WebDisplay::waitForInput(LiveClock::WallClock::time_point deadline) {
    const auto remaining = deadline - LiveClock::WallClock::now();
    textshowPageWait(std::chrono::duration<double, std::milli>(remaining).count());
}

void WebDisplay::pollInput(LiveInputSink& sink) {
    std::array<char, 32> code{};
    for (;;) {
        const auto input = static_cast<PageInput>(textshowPageTakeInput(code.data(), static_cast<int>(code.size())));
        if (input == PageInput::None) {
            return;
        }
        const std::string_view name(code.data());
        if (input == PageInput::Tap) {
            // A tap or click is Enter, for screens without a keyboard.
            std::vector<uint8_t> makeCodes;
            std::vector<uint8_t> breakCodes;
            scanCodesForKey("enter", makeCodes, breakCodes);
            sink.keyStroke(makeCodes, breakCodes);
        } else if (name == "Escape") {
            if (input == PageInput::KeyDown) {
                sink.stop(kExitStopped, "stopped with Escape");
            }
        } else {
            // A held key repeats its make code, as the keyboard's own
            // typematic repeat does.
            const std::vector<uint8_t> codes = setOneCodesOfWebKey(name, input == PageInput::KeyUp);
            if (!codes.empty()) {
                sink.keyBytes(codes);
            }
        }
    }
}

void WebDisplay::present(const pc::vga::Frame& frame, const pc::vga::Vga&) {
    // An unchanged frame is told without its pixels: the canvas keeps them.
    // The page shows the frame's own width (640 dots for 8-dot cells) of
    // lines stored kFrameWidth apart.
    const bool sendPixels = frame.changed || frame.width != shownWidth_;
    if (sendPixels) {
        shownWidth_ = frame.width;
    }
    textshowPagePresent(sendPixels ? frame.rgba() : nullptr, frame.width, pc::vga::kFrameHeight, pc::vga::kFrameWidth,
                        static_cast<double>(frame.number));
}

}  // namespace frontend
