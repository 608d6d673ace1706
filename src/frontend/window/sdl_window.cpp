#include "frontend/window/sdl_window.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "frontend/live/stderr_diversion.h"
#include "frontend/window/sdl_keys.h"

namespace frontend {

namespace {

constexpr int kBaseWidth = 320;
constexpr int kBaseHeight = 240;

bool isAltEnter(const SDL_KeyboardEvent& key) {
    return (key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT) != 0;
}

// The socket to the X server, when the window is on one: waiting on it
// wakes for input as soon as it comes, without SDL pumping its events.
int displayConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        return ConnectionNumber(info.info.x11.display);
    }
#endif
    return -1;
}

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

std::string displayName() {
    return named("DISPLAY") ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY");
}

// SDL falls back to drivers that show nothing ("offscreen", "dummy") when
// there is no display; those count only when asked for by name.
bool showsAnything(const char* driver) {
    return named("SDL_VIDEODRIVER") ||
           (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
            std::strcmp(driver, "evdev") != 0);
}

// SDL tries each video driver it has until one finds its display server,
// and the display libraries it loads say on standard error why theirs is
// not there (Wayland's: "error: XDG_RUNTIME_DIR is invalid or not set in
// the environment." with no session for it). That is not the person's
// business: when no driver answers, SDL's error says why, and a run that
// falls back to the terminal plays without a word about it.
bool initVideo() {
    const StandardErrorDiversion quiet(StandardErrorDiversion::Keep::Nothing);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Events are pumped at least this often even with nothing on the socket
// (SDL's own events: a window resized, say).
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string& error) {
    if (!named("SDL_VIDEODRIVER") && !named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
        // No display server: only the console's own display could show it.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
    }
    if (!initVideo()) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!showsAnything(SDL_GetCurrentVideoDriver())) {
        error = named("DISPLAY") || named("WAYLAND_DISPLAY")
                    ? std::string("cannot open a window: the display ") + displayName() + " does not answer"
                    : std::string("cannot open a window: there is no display (DISPLAY and WAYLAND_DISPLAY are not set)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Window* window = SDL_CreateWindow("textshow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kBaseWidth * options.scale, kBaseHeight * options.scale, flags);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<WindowPresenter> presenter =
        makeWindowPresenter(window, options.presenter, options.integerScale, options.keepPicture, error);
    if (!presenter) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, std::move(presenter)));
}

SdlWindow::SdlWindow(SDL_Window* window, std::unique_ptr<WindowPresenter> presenter)
    : window_(window), presenter_(std::move(presenter)), connection_(displayConnectionOf(window)) {}

SdlWindow::~SdlWindow() {
    presenter_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::waitForInput(LiveClock::WallClock::time_point deadline) {
    const auto remaining = deadline - LiveClock::WallClock::now();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
        return;  // already read from the display, or pushed by the program itself
    }
    if (connection_ >= 0) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(remaining).count();
        if (ns > 0) {
            const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
            pollfd socket{connection_, POLLIN, 0};
            ppoll(&socket, 1, &timeout, nullptr);
        }
        return;
    }
    const auto wholeMs = std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count();
    if (wholeMs >= 1) {
        // Blocks on the display connection: returns as soon as an event is in.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(wholeMs));
    } else {
        std::this_thread::sleep_until(deadline);
    }
}

bool SdlWindow::inputWaiting() const {
    pollfd socket{connection_, POLLIN, 0};
    return poll(&socket, 1, 0) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

void SdlWindow::pollInput(LiveInputSink& sink) {
    const auto now = LiveClock::WallClock::now();
    if (connection_ >= 0 && now - lastPump_ < kPumpInterval && !inputWaiting()) {
        return;
    }
    lastPump_ = now;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT: sink.stop(kExitStopped, "the window was closed"); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                needsRedraw_ = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_KeyboardEvent& key = event.key;
            const bool pressed = event.type == SDL_KEYDOWN;
            if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                if (pressed) sink.stop(kExitStopped, "stopped with Escape");
            } else if (key.keysym.scancode == SDL_SCANCODE_F11 || isAltEnter(key)) {
                if (pressed && key.repeat == 0) toggleFullscreen();
            } else {
                // A held key repeats its make code, as the keyboard's own
                // typematic repeat does.
                const std::vector<uint8_t> codes = setOneCodesOf(key.keysym.scancode, !pressed);
                if (!codes.empty()) sink.keyBytes(codes);
            }
            break;
        }
        default: break;
        }
    }
    if (needsRedraw_ && shownAny_) {
        presenter_->redraw();
        needsRedraw_ = false;
    }
}

void SdlWindow::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    needsRedraw_ = true;
}

void SdlWindow::present(const pc::vga::Frame& frame, const pc::vga::Vga& /*vga*/) {
    if (!frame.changed && frame.width == shownWidth_ && shownAny_ && !needsRedraw_) {
        return;  // the window shows it already
    }
    shownWidth_ = frame.width;
    presenter_->show(frame.rgba(), frame.width, !shownAny_ || needsRedraw_);
    shownAny_ = true;
    needsRedraw_ = false;
}

}  // namespace frontend
