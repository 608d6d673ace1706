#pragma once

// Keys from a terminal in raw mode, as the bytes it sends: Enter (CR or LF),
// letters, digits, space, tab, backspace and the cursor keys become key
// strokes (the make codes, and the break codes a key's hold later: a
// terminal tells no releases); Escape on its own and Ctrl+C stop the run.
// Other keys and sequences are passed over.

#include <string_view>

#include "frontend/live/live_display.h"

namespace frontend {

void parseTerminalInput(std::string_view bytes, LiveInputSink& sink);

}  // namespace frontend
