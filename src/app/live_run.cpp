/*
 * Runs the program live: opens the sound device unless muted, then a window or the terminal, plays
 * through a session bound to both, and gathers the results into one outcome. The session is built
 * in a callback once the machine exists, since it needs the machine as well as the display and the
 * sound. Teardown keeps an order: display, then audio, then SDL as a whole.
 */
#include "app/live_run.h"

#include <unistd.h>

#include <cstdlib>

#include "frontend/terminal/terminal_display.h"

namespace app {

namespace {

// A variable that is set but empty counts as no server.
bool displayServerNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::unique_ptr<frontend::LiveDisplay> openDisplay(const LiveOptions& options, LiveOutcome& outcome) {
    std::string windowError;
    if (options.display == LiveDisplayKind::Window ||
        (options.display == LiveDisplayKind::Automatic && displayServerNamed())) {
        // Under Automatic a window that fails to open is not final: windowError is kept for the
        // message below and the terminal is tried next.
        if (std::unique_ptr<frontend::SdlWindow> window = frontend::SdlWindow::open(options.window, windowError)) {
            outcome.displayName = "window (" + window->presenter().name() + ")";
            return window;
        }
        if (options.display == LiveDisplayKind::Window) {
            outcome.error = windowError;
            return nullptr;
        }
    }
    const bool terminalThere = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
    if (options.display == LiveDisplayKind::Automatic && !terminalThere) {
        outcome.error = (windowError.empty() ? std::string("no display to open a window on") : windowError) +
                        ", and standard output is not a terminal; to play without either, run headless with "
                        "--display none (for example: textshow --display none --keys enter@wait+5 --wav out.wav)";
        return nullptr;
    }
    std::string terminalError;
    std::unique_ptr<frontend::TerminalDisplay> terminal = frontend::TerminalDisplay::open(terminalError);
    if (!terminal) {
        outcome.error = terminalError;
        return nullptr;
    }
    outcome.displayName = std::string("terminal (") + frontend::nameOf(terminal->colours()) + ")";
    return terminal;
}

}  // namespace

LiveOutcome runLive(const pc::ProgramImage& program, frontend::PresentationOptions presentation,
                    const LiveOptions& options) {
    LiveOutcome outcome;
    std::unique_ptr<frontend::SdlAudio> audio;
    if (!options.mute) {
        audio = frontend::SdlAudio::open(presentation.machine.audioRateHz, outcome.soundNote);
    }
    std::unique_ptr<frontend::LiveDisplay> display = openDisplay(options, outcome);
    if (!display) {
        // The sound may have opened already, so it is closed before SDL goes.
        audio.reset();
        SDL_Quit();
        return outcome;
    }
    outcome.opened = true;

    presentation.machine.keyWaitLimitNs = pc::kNever;
    // Synthesis stays on if the caller asked for it, even with no sound device.
    presentation.machine.synthesizeAudio = presentation.machine.synthesizeAudio || audio != nullptr;
    if (audio) {
        presentation.observers.push_back(audio.get());
    }
    std::unique_ptr<frontend::LiveSession> session;
    // The captures are references to locals of this function, which outlive the runPresentation
    // call that uses them.
    presentation.prepareMachine = [&](pc::Machine& machine) {
        session = std::make_unique<frontend::LiveSession>(machine, *display, audio.get(), options.keepTimings);
    };
    outcome.result = frontend::runPresentation(program, presentation);
    outcome.displayNote = display->noteAfterRun();
    // The terminal is put back before anything else is written to it.
    display.reset();
    // Empty when the run ended before the machine was prepared; the stats then keep their
    // defaults.
    if (session) {
        outcome.presentation = session->stats();
    }
    if (audio) {
        outcome.audio = audio->stats();
    }
    audio.reset();
    // What SDL set up besides the window and the sound (its D-Bus
    // connection, say) goes with it.
    SDL_Quit();
    return outcome;
}

}  // namespace app
