#pragma once

// How the window puts frames on the screen. With a graphics processor, SDL's
// accelerated renderer scales each frame there. Without one (a software
// OpenGL, a virtual or remote display), frames are scaled on the CPU into
// the window's own surface, and only the rows that changed are drawn and
// sent to the display.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace frontend {

enum class PresenterKind { Automatic, Gpu, Software };

class WindowPresenter {
public:
    virtual ~WindowPresenter() = default;
    // Shows a frame of `width` x 400 pixels (720, or 640 for 8-dot cells)
    // whose lines lie kFrameWidth apart; `full` when all of the window must
    // be drawn again (it was resized or uncovered). A frame of another width
    // than the one before is drawn in full.
    virtual void show(const uint32_t* pixels, int width, bool full) = 0;
    // Draws all of the window again with the frame last shown.
    virtual void redraw() = 0;
    virtual std::string name() const = 0;
    // The drawable area as last shown, as RGBA words (with keepPicture).
    const std::vector<uint32_t>& picture() const { return picture_; }
    int pictureWidth() const { return pictureWidth_; }
    int pictureHeight() const { return pictureHeight_; }

protected:
    std::vector<uint32_t> picture_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
};

// The presenter for a window: `kind` Automatic takes the accelerated one
// unless the host has no graphics device, SDL has only a software renderer
// or its OpenGL is itself a software rasteriser. Null, with the reason, when neither can be made.
std::unique_ptr<WindowPresenter> makeWindowPresenter(SDL_Window* window, PresenterKind kind, bool integerScale,
                                                     bool keepPicture, std::string& error);

}  // namespace frontend
