#pragma once

// The terminal front end: the 80 x 25 screen drawn in the terminal the
// program runs in (its alternate screen, centred; in a terminal of 24 rows,
// all but the bottom row, and a note says so when the run is over), in the
// colours the terminal shows (see terminal_colours.h), keys read from standard
// input in raw mode. The terminal is put back as it was (its mode, the
// cursor, the colours, the main screen) whenever the run ends: normally,
// with Escape or Ctrl+C, on SIGTERM or SIGHUP, or when a write fails. A
// closed terminal ends the run as SIGHUP does (129).
//
// Ctrl+Z or SIGTSTP puts the terminal back the same way and stops the
// process; once it is continued (fg, SIGCONT) the terminal is taken again
// and the screen drawn anew, and the presentation goes on from where it was.

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "frontend/live/live_display.h"
#include "frontend/live/stderr_diversion.h"
#include "frontend/terminal/terminal_input.h"
#include "frontend/terminal/terminal_painter.h"

namespace frontend {

// What a suspension stops: the process alone, sent SIGTSTP of its own, or
// its process group, as the terminal's own Ctrl+Z would.
enum class SuspendWhom { ThisProcess, ProcessGroup };

class TerminalDisplay : public LiveDisplay {
public:
    // Needs standard input and output to be a terminal of at least 80 x 24.
    static std::unique_ptr<TerminalDisplay> open(std::string& error);
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    void waitForInput(LiveClock::WallClock::time_point deadline) override;
    void pollInput(LiveInputSink& sink) override;
    void present(const pc::vga::Frame& frame, const pc::vga::Vga& vga) override;
    // How to see the whole screen, when only part of it was shown.
    std::string noteAfterRun() const override;

    TerminalColours colours() const { return colours_; }
    // The signal that ended the run, or 0.
    static int endingSignal();

private:
    TerminalDisplay(const termios& saved, const termios& raw, TerminalColours colours);
    bool fitsAndPlace(std::string& message);
    void paint();
    void writeAll(const std::string& text);
    bool endsTheRun(LiveInputSink& sink) const;
    TerminalRequest readInput(LiveInputSink& sink);
    void leaveScreen();
    void suspend(SuspendWhom whom);
    void resume();
    void restore();

    termios saved_;
    termios raw_;
    // While the screen is drawn, what libraries print to a standard error
    // that is this terminal would land on it; our own lines follow after.
    std::optional<StandardErrorDiversion> quietStandardError_;
    TerminalColours colours_;
    ScreenPlacement placement_{};
    TerminalPainter painter_;
    TextScreen screen_{};
    bool shownAny_ = false;
    bool tooSmall_ = false;
    bool shownPart_ = false;  // a frame was shown without the bottom row
    bool writeFailed_ = false;
    // In raw mode on the alternate screen (not while put back for a
    // suspension).
    bool onScreen_ = false;
    bool restored_ = false;
};

}  // namespace frontend
