#pragma once

// Progress of a long command on a program's error output, as ffmpeg and
// curl show it: one line redrawn in place (carriage return, then the line
// cleared to its end), at most 10 times a second, only when the error
// output is a terminal and --quiet was not given. A pipe or a file gets none
// of it, so logs and the callers that read a program's messages stay clean.
//
// It tells the emulated seconds and frames done and the time taken, and
// while a video is encoded the seconds of it done. A headless run's length
// is not known before it ends (the key script may wait on the program), so
// there is no total to count down to.

#include <chrono>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace frontend {

enum class ProgressShown { WhenATerminal, Never };

class ProgressLine : public pc::MachineObserver {
public:
    // `program` names the line's writer ("textshow"); `activity` begins the
    // line ("rendering").
    ProgressLine(std::string program, std::string activity, ProgressShown shown);
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return shown_; }

    void onFrame(const pc::vga::Frame& frame) override;
    void onExit(uint64_t timeNs, const pc::RunResult& result) override;

    // The seconds of video ffmpeg has encoded, shown after the run's own
    // figures (the video is encoded while the run goes on, and after it).
    void showEncoded(double videoSeconds);

    // Takes the line off the terminal, before the program says what it wrote
    // or hands the terminal to another program.
    void clear();

    // What the run came to: emulated seconds and frames.
    double emulatedSeconds() const { return static_cast<double>(lastNs_) / 1e9; }
    uint64_t frames() const { return frames_; }

private:
    void draw();

    std::string program_;
    std::string activity_;
    bool shown_ = false;
    bool drawn_ = false;
    uint64_t lastNs_ = 0;
    uint64_t frames_ = 0;
    double encodedSeconds_ = -1;  // none yet
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace frontend
