#pragma once

// Progress of a long command on a program's error output, as ffmpeg and
// curl show it: one line redrawn in place (carriage return, then the line
// cleared to its end), at most 10 times a second, only when the error
// output is a terminal and --quiet was not given. A pipe or a file gets none
// of it, so logs and the callers that read a program's messages stay clean.
//
// A run's line tells the emulated seconds and frames done and the time
// taken, and while a video is encoded the seconds of it done. A headless
// run's length is not known before it ends (the key script may wait on the
// program), so there is no total to count down to. A count's line (a
// gallery's presentations) gives the items done of their total and the
// time left.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace frontend {

enum class ProgressShown { WhenATerminal, Never };

// The one line itself: drawn as "PROGRAM: TEXT" after a carriage return,
// and cleared to its end.
class RedrawnLine {
public:
    RedrawnLine(std::string program, ProgressShown shown);
    ~RedrawnLine();
    RedrawnLine(const RedrawnLine&) = delete;
    RedrawnLine& operator=(const RedrawnLine&) = delete;

    bool shown() const { return shown_; }
    // Shown, and not drawn within the last redraw period (or not drawn at
    // all since it was cleared).
    bool due() const;
    void draw(const std::string& text);
    void clear();
    double elapsedSeconds() const;

private:
    std::string program_;
    bool shown_ = false;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

class ProgressLine : public pc::MachineObserver {
public:
    // `program` names the line's writer ("textshow"); `activity` begins the
    // line ("rendering").
    ProgressLine(std::string program, std::string activity, ProgressShown shown);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return line_.shown(); }

    void onFrame(const pc::vga::Frame& frame) override;
    void onExit(uint64_t timeNs, const pc::RunResult& result) override;

    // The seconds of video ffmpeg has encoded, shown after the run's own
    // figures (the video is encoded while the run goes on, and after it).
    void showEncoded(double videoSeconds);

    // Takes the line off the terminal, before the program says what it wrote
    // or hands the terminal to another program.
    void clear() { line_.clear(); }

    // What the run came to: emulated seconds and frames.
    double emulatedSeconds() const { return static_cast<double>(lastNs_) / 1e9; }
    uint64_t frames() const { return frames_; }

private:
    void draw();

    std::string activity_;
    RedrawnLine line_;
    uint64_t lastNs_ = 0;
    uint64_t frames_ = 0;
    double encodedSeconds_ = -1;  // none yet
};

// The same line for work counted in items whose number is known, such as
// a gallery's presentations: "making the gallery: 17 of 200
// presentations, 0:12 left". The time left is the mean time of the items
// done so far times the items left; none is given before the first.
class CountProgressLine {
public:
    // `items` names them ("presentations").
    CountProgressLine(std::string program, std::string activity, std::string items, std::size_t total,
                      ProgressShown shown);

    // One more item done.
    void advance();
    // Takes the line off the terminal, before other messages; the next
    // advance draws it again.
    void clear() { line_.clear(); }

private:
    void draw();

    std::string activity_;
    std::string items_;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    RedrawnLine line_;
};

}  // namespace frontend
