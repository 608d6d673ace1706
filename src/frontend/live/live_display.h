#pragma once

// What a live front end (the window, the terminal) gives the live session:
// a way to sleep until a wall time or the person's next input, the input
// itself, and the presentation of frames.

#include <cstdint>
#include <span>
#include <string>

#include "frontend/common/exit_codes.h"
#include "frontend/live/live_clock.h"
#include "pc/vga/frame.h"
#include "pc/vga/vga.h"

namespace frontend {

// Where a front end's input goes.
class LiveInputSink {
public:
    virtual ~LiveInputSink() = default;
    // Scan code bytes the keyboard sends now (a press or a release).
    virtual void keyBytes(std::span<const uint8_t> bytes) = 0;
    // A press whose release the front end cannot see (a terminal's): the
    // make codes now, the break codes a key's hold time later.
    virtual void keyStroke(std::span<const uint8_t> makeCodes, std::span<const uint8_t> breakCodes) = 0;
    // Ends the run at once with this exit code.
    virtual void stop(int exitCode, std::string reason) = 0;
    // The process was stopped (suspended) and has been continued: the wall
    // time it stood still is not to be caught up.
    virtual void continued() = 0;
};

class LiveDisplay {
public:
    virtual ~LiveDisplay() = default;
    // Sleeps until `deadline` or until input arrives, whichever comes first.
    virtual void waitForInput(LiveClock::WallClock::time_point deadline) = 0;
    // Hands all input that has arrived to the sink.
    virtual void pollInput(LiveInputSink& sink) = 0;
    // Shows a frame (the adapter is there for a display that draws cells).
    virtual void present(const pc::vga::Frame& frame, const pc::vga::Vga& vga) = 0;
    // A line for the person once the run is over (how to see what the
    // display could not show, say); empty when there is nothing to say.
    virtual std::string noteAfterRun() const { return {}; }
};

}  // namespace frontend
