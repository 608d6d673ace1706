#pragma once

// Keys from a terminal in raw mode, as the bytes it sends: Enter (CR or LF),
// letters, digits, space, tab, backspace and the cursor keys become key
// strokes (the make codes, and the break codes a key's hold later: a
// terminal tells no releases); Escape on its own and Ctrl+C stop the run;
// Ctrl+Z asks the terminal front end to suspend the program. Other keys and
// sequences are passed over.

#include <string_view>

#include "frontend/live/live_display.h"

namespace frontend {

// What the bytes ask of the terminal front end itself.
enum class TerminalRequest {
    None,
    // Ctrl+Z: in raw mode the terminal no longer stops the job itself, so
    // the front end does, as the terminal would have.
    Suspend,
};

TerminalRequest parseTerminalInput(std::string_view bytes, LiveInputSink& sink);

}  // namespace frontend
