#pragma once

// The window front end: each frame shown at the 4:3 shape of the monitor it
// was made for, letterboxed when the window's shape differs; resizable, and
// fullscreen with F11 or Alt+Enter. Escape or closing the window stops the
// run at once.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/live/live_display.h"
#include "frontend/window/window_presenter.h"
#include "pc/vga/frame.h"

namespace frontend {

struct WindowOptions {
    // The window is scale x 320 by scale x 240 pixels.
    int scale = 3;
    // Whole-number scaling of the frame (720 x 400, or 640 x 400 for 8-dot
    // cells) with square pixels and no smoothing, in place of the smoothed
    // 4:3 picture.
    bool integerScale = false;
    bool fullscreen = false;
    PresenterKind presenter = PresenterKind::Automatic;
    // Keeps a copy of each picture shown (for tests).
    bool keepPicture = false;
};

class SdlWindow : public LiveDisplay {
public:
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void waitForInput(LiveClock::WallClock::time_point deadline) override;
    void pollInput(LiveInputSink& sink) override;
    void present(const pc::vga::Frame& frame, const pc::vga::Vga& vga) override;

    const WindowPresenter& presenter() const { return *presenter_; }

private:
    SdlWindow(SDL_Window* window, std::unique_ptr<WindowPresenter> presenter);
    void toggleFullscreen();
    bool inputWaiting() const;

    SDL_Window* window_;
    std::unique_ptr<WindowPresenter> presenter_;
    bool shownAny_ = false;
    int shownWidth_ = pc::vga::kFrameWidth;
    bool needsRedraw_ = false;
    int connection_ = -1;
    LiveClock::WallClock::time_point lastPump_{};
};

}  // namespace frontend
