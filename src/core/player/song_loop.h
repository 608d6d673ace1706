#pragma once

// A song that starts again whenever it ends while the player waits at the
// prompt, when the block's extension asks for it: the wait's polling loops
// look at the status byte the player gave the driver (the driver writes 0
// there at the song's end) and start the song again through the same call
// that started it. Without the flag they poll as the plain waits do, and
// the status byte is never read.

#include <stdint.h>

namespace core {

// From now on the waits below keep the song going.
void loopSongAtPrompt();
bool songLoopsAtPrompt();

// waitRetrace and waitRetraceEnd, keeping the song going while they poll:
// it starts again within a scan line of its end, not a frame.
void waitRetraceKeepingSongGoing();
void waitRetraceEndKeepingSongGoing();

}  // namespace core
