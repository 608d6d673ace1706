#pragma once

// A run for a person watching and listening: in a window, or in the
// terminal, with the music through the host's sound device.

#include <memory>
#include <optional>
#include <string>

#include "frontend/common/presentation_run.h"
#include "frontend/live/live_session.h"
#include "frontend/sound/sdl_audio.h"
#include "frontend/window/sdl_window.h"

namespace app {

enum class LiveDisplayKind {
    Window,
    Terminal,
    // The window when a display can be opened, else the terminal when
    // standard input and output are one.
    Automatic,
};

struct LiveOptions {
    LiveDisplayKind display = LiveDisplayKind::Automatic;
    frontend::WindowOptions window;
    bool mute = false;
    // Keep every frame's and key's timing for the outcome's stats.
    bool keepTimings = false;
};

struct LiveOutcome {
    // False when no display could be opened (see error); nothing ran.
    bool opened = false;
    std::string error;
    std::string displayName;  // "window (renderer)" or "terminal (colours)"
    std::string soundNote;    // why there is no sound, when there is none
    std::string displayNote;  // what the display could not show, and how to see it
    frontend::PresentationResult result;
    frontend::PresentationStats presentation;
    std::optional<frontend::AudioQueueStats> audio;
};

// Runs the program with the recordings of `presentation` as well; the
// machine waits for the person's keys as long as it takes.
LiveOutcome runLive(const pc::ProgramImage& program, frontend::PresentationOptions presentation,
                    const LiveOptions& options);

}  // namespace app
