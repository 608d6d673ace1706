// The window front end on a real (virtual) X display: run by the test suite
// under an X server of its own (support/with_xvfb.sh).

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/player_program.h"
#include "frontend/common/presentation_run.h"
#include "frontend/live/live_session.h"
#include "frontend/window/picture_rect.h"
#include "frontend/window/sdl_window.h"
#include "pc/vga/frame.h"
#include "support/scaled_frame.h"
#include "support/synthetic_frame.h"

namespace {

using frontend::PresenterKind;

// Plays the person: waits for the presentation's first read of the
// keyboard, then at a chosen number of frames after it keeps what the
// window shows and pushes a key into SDL's event queue.
class Viewer : public pc::MachineObserver {
public:
    Viewer(frontend::SdlWindow& window, SDL_Scancode key, uint64_t framesIntoWait)
        : window_(window), key_(key), framesIntoWait_(framesIntoWait) {}

    void onPortRead(uint64_t, uint16_t port, uint8_t) override {
        if (port == 0x60 && !firstReadFrame_) {
            firstReadFrame_ = lastFrame_;
        }
    }
    void onFrame(const pc::vga::Frame& frame) override {
        lastFrame_ = frame.number;
        if (!firstReadFrame_ || pushed_ || frame.number < *firstReadFrame_ + framesIntoWait_) {
            return;
        }
        // This observer runs after the session: the window shows this frame
        // (or one it equals).
        const frontend::WindowPresenter& presenter = window_.presenter();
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
    EXPECT_TRUE(window) << error;
    WindowRun run;
    if (!window) {
        return run;
    }
    run.viewer = std::make_unique<Viewer>(*window, key, framesIntoWait);
    frontend::PresentationOptions presentation;
    presentation.machine.keyWaitLimitNs = pc::kNever;
    std::unique_ptr<frontend::LiveSession> session;
    presentation.prepareMachine = [&](pc::Machine& machine) {
        session = std::make_unique<frontend::LiveSession>(machine, *window);
        machine.addObserver(run.viewer.get());
    };
    run.result = frontend::runPresentation(app::playerProgram(), presentation);
    return run;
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
    const std::vector<uint32_t> frame = testing_support::headlessFrame(app::playerProgram(), run.viewer->shownFrame);
    ASSERT_FALSE(frame.empty());
    const frontend::PictureRect rect = frontend::pictureRectIn(960, 720, pc::vga::kFrameWidth, false);
    const int checked = testing_support::expectScaledFrame(run.viewer->picture, 960,
                                                           {rect.x, rect.y, rect.width, rect.height}, frame);
    EXPECT_GT(checked, 960 * 720 / 2);
}

TEST_P(WindowTest, EscapeStopsAtOnceWithItsExitCode) {
    const WindowRun run = runInWindow(GetParam(), SDL_SCANCODE_ESCAPE, 5);
    EXPECT_EQ(run.result.run.outcome, pc::RunOutcome::Stopped);
    EXPECT_EQ(run.result.run.exitCode, frontend::kExitStopped);
    EXPECT_EQ(run.result.run.message, "stopped with Escape");
}

// Frames of 720 and of 640 dots (8-dot cells) fill the same 4:3 picture,
// the border stored past a 640-dot frame nowhere in it, through changes of
// width from one frame to the next.
TEST_P(WindowTest, FramesOfEitherWidthFillTheSamePicture) {
    frontend::WindowOptions options;
    options.presenter = GetParam();
    options.keepPicture = true;
    std::string error;
    const std::unique_ptr<frontend::SdlWindow> window = frontend::SdlWindow::open(options, error);
    ASSERT_TRUE(window) << error;
    pc::Machine machine;
    uint64_t number = 0;
    for (const int width : {pc::vga::kFrameWidth, pc::vga::kEightDotFrameWidth, pc::vga::kFrameWidth}) {
        SCOPED_TRACE(width);
        const testing_support::SyntheticFrame picture(width, 8);
        pc::vga::Frame frame = picture.frame();
        frame.number = number++;
        // Each frame after the first is marked unchanged: only its width
        // tells the window to draw it again.
        frame.changed = number == 1;
        window->present(frame, machine.vga());
        const frontend::WindowPresenter& presenter = window->presenter();
        ASSERT_EQ(presenter.pictureWidth(), 960);
        ASSERT_EQ(presenter.pictureHeight(), 720);
        const std::vector<uint32_t> pixels(frame.rgba(), frame.rgba() + pc::vga::kFrameWidth * pc::vga::kFrameHeight);
        const int checked = testing_support::expectScaledFrame(presenter.picture(), 960, {0, 0, 960, 720}, pixels, width);
        EXPECT_GT(checked, 960 * 720 / 2);
        EXPECT_EQ(std::count_if(presenter.picture().begin(), presenter.picture().end(),
                                [](uint32_t shown) { return (shown | 0xFF000000u) == testing_support::kSyntheticBorder; }),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Presenters, WindowTest, ::testing::Values(PresenterKind::Software, PresenterKind::Gpu),
                         [](const auto& test) { return test.param == PresenterKind::Gpu ? "Gpu" : "Software"; });

}  // namespace
