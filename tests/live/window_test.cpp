// The window front end on a real (virtual) X display: run by the test suite
// under xvfb-run.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "app/player_program.h"
#include "frontend/common/presentation_run.h"
#include "frontend/live/live_session.h"
#include "frontend/window/picture_rect.h"
#include "frontend/window/sdl_window.h"
#include "pc/vga/frame.h"

namespace {

using frontend::PresenterKind;
using pc::vga::kFrameHeight;
using pc::vga::kFrameWidth;

// Plays the person: waits for the presentation's first read of the
// keyboard, then at a chosen number of frames after it keeps what the
// window shows and pushes a key into SDL's event queue.
class Viewer : public pc::MachineObserver {
public:
    // Keeps a reference to the window, which must stay open for as long as frames are delivered.
    Viewer(frontend::SdlWindow& window, SDL_Scancode key, uint64_t framesIntoWait)
        : window_(window), key_(key), framesIntoWait_(framesIntoWait) {}

    void onPortRead(uint64_t, uint16_t port, uint8_t) override {
        // Port 0x60 is the keyboard's data port. Only its first read counts; later reads must not
        // move the starting point.
        if (port == 0x60 && !firstReadFrame_) {
            firstReadFrame_ = lastFrame_;
        }
    }
    void onFrame(const pc::vga::Frame& frame) override {
        // Recorded before the early return, because onPortRead takes its starting frame from here.
        // With a first read after frame 100 and framesIntoWait 30, the key goes in at frame 130.
        lastFrame_ = frame.number;
        if (!firstReadFrame_ || pushed_ || frame.number < *firstReadFrame_ + framesIntoWait_) {
            return;
        }
        // This observer runs after the session: the window shows this frame
        // (or one it equals).
        const frontend::WindowPresenter& presenter = window_.presenter();
        // Copied, not referenced, so that the tests can look at the pixels after the window has
        // closed. The copy comes before the key, which ends the wait and changes what follows.
        picture.assign(presenter.picture().begin(), presenter.picture().end());
        pictureWidth = presenter.pictureWidth();
        pictureHeight = presenter.pictureHeight();
        shownFrame = frame.number;
        push(SDL_KEYDOWN);
        push(SDL_KEYUP);
        pushed_ = true;
    }

    std::vector<uint32_t> picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
    uint64_t shownFrame = 0;

private:
    // SDL copies the event into its queue, so a local one is enough. Both the scancode and the
    // layout's matching key symbol are filled in, as in a real key event.
    void push(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key_;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key_);
        SDL_PushEvent(&event);
    }

    frontend::SdlWindow& window_;
    SDL_Scancode key_;
    uint64_t framesIntoWait_;
    std::optional<uint64_t> firstReadFrame_;
    uint64_t lastFrame_ = 0;
    bool pushed_ = false;
};

// Keeps one frame of a headless run.
class FrameKeeper : public pc::MachineObserver {
public:
    explicit FrameKeeper(uint64_t number) : number_(number) {}
    void onFrame(const pc::vga::Frame& frame) override {
        if (frame.number == number_) {
            pixels.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
        }
    }
    std::vector<uint32_t> pixels;

private:
    uint64_t number_;
};

// By the time the caller gets this, the window is gone: read the viewer's public fields, but do
// not deliver frames to it. The viewer is null when the window could not be opened.
struct WindowRun {
    frontend::PresentationResult result;
    std::unique_ptr<Viewer> viewer;
};

WindowRun runInWindow(PresenterKind kind, SDL_Scancode key, uint64_t framesIntoWait) {
    frontend::WindowOptions options;
    options.presenter = kind;
    options.keepPicture = true;
    std::string error;
    std::unique_ptr<frontend::SdlWindow> window = frontend::SdlWindow::open(options, error);
    // ASSERT_TRUE needs a function returning void, so the failure is recorded here and an empty
    // run is returned.
    EXPECT_TRUE(window) << error;
    WindowRun run;
    if (!window) {
        return run;
    }
    run.viewer = std::make_unique<Viewer>(*window, key, framesIntoWait);
    frontend::PresentationOptions presentation;
    // Without a limit on key waits, the pushed key ends the wait, not a timeout.
    presentation.machine.keyWaitLimitNs = pc::kNever;
    // Declared outside the callback so that the session lives on through the whole run, not just
    // the machine's preparation.
    std::unique_ptr<frontend::LiveSession> session;
    presentation.prepareMachine = [&](pc::Machine& machine) {
        // The session is created before the viewer is added, so that the window has already
        // handled a frame when the viewer copies the picture.
        session = std::make_unique<frontend::LiveSession>(machine, *window);
        machine.addObserver(run.viewer.get());
    };
    run.result = frontend::runPresentation(app::playerProgram(), presentation);
    return run;
}

std::vector<uint32_t> headlessFrame(uint64_t number) {
    FrameKeeper keeper(number);
    frontend::PresentationOptions options;
    std::string error;
    EXPECT_TRUE(frontend::parseKeyScript("enter@wait+10", options.keys, error)) << error;
    options.observers.push_back(&keeper);
    frontend::runPresentation(app::playerProgram(), options);
    return keeper.pixels;
}

// The window's picture is the frame scaled: wherever the frame is one colour
// all around the place a window pixel samples, the window pixel must be
// that colour exactly, whatever the filter. Returns how many pixels were
// checked; adds a failure for each that differs.
int expectScaledFrame(const std::vector<uint32_t>& picture, int width, int height,
                      const std::vector<uint32_t>& frame) {
    const frontend::PictureRect rect = frontend::pictureRectIn(width, height, false);
    int checked = 0;
    int mismatches = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const int sourceY = static_cast<int>((y - rect.y + 0.5) * kFrameHeight / rect.height);
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const int sourceX = static_cast<int>((x - rect.x + 0.5) * kFrameWidth / rect.width);
            const uint32_t colour = frame[static_cast<std::size_t>(sourceY * kFrameWidth + sourceX)];
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy) {
                for (int dx = -1; dx <= 1 && flat; ++dx) {
                    const int sx = std::clamp(sourceX + dx, 0, kFrameWidth - 1);
                    const int sy = std::clamp(sourceY + dy, 0, kFrameHeight - 1);
                    flat = frame[static_cast<std::size_t>(sy * kFrameWidth + sx)] == colour;
                }
            }
            if (!flat) {
                continue;
            }
            ++checked;
            const uint32_t shown = picture[static_cast<std::size_t>(y * width + x)] | 0xFF000000u;
            if (shown != colour && ++mismatches <= 5) {
                ADD_FAILURE() << "window pixel " << x << "," << y << " is " << std::hex << shown << ", frame pixel "
                              << std::dec << sourceX << "," << sourceY << " is " << std::hex << colour;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    return checked;
}

class WindowTest : public ::testing::TestWithParam<PresenterKind> {};

TEST_P(WindowTest, ShowsTheHeadlessFrameAndAPushedEnterEndsTheWait) {
    const WindowRun run = runInWindow(GetParam(), SDL_SCANCODE_RETURN, 30);
    ASSERT_TRUE(run.viewer);
    EXPECT_EQ(run.result.run.outcome, pc::RunOutcome::Exited) << run.result.run.message;
    EXPECT_EQ(run.result.run.exitCode, 0);
    ASSERT_EQ(run.viewer->pictureWidth, 960);
    ASSERT_EQ(run.viewer->pictureHeight, 720);

    // Up to the key, the run is the headless one: the same frame, scaled.
    const std::vector<uint32_t> frame = headlessFrame(run.viewer->shownFrame);
    ASSERT_FALSE(frame.empty());
    const int checked = expectScaledFrame(run.viewer->picture, 960, 720, frame);
    EXPECT_GT(checked, 960 * 720 / 2);
}

TEST_P(WindowTest, EscapeStopsAtOnceWithItsExitCode) {
    const WindowRun run = runInWindow(GetParam(), SDL_SCANCODE_ESCAPE, 5);
    EXPECT_EQ(run.result.run.outcome, pc::RunOutcome::Stopped);
    EXPECT_EQ(run.result.run.exitCode, frontend::kExitStopped);
    EXPECT_EQ(run.result.run.message, "stopped with Escape");
}

// The suffix names the presenter in the test's name; GoogleTest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Presenters, WindowTest, ::testing::Values(PresenterKind::Software, PresenterKind::Gpu),
                         [](const auto& test) { return test.param == PresenterKind::Gpu ? "Gpu" : "Software"; });

}  // namespace
