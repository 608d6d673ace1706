#include "frontend/common/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace frontend {
namespace {

// Ten redraws a second at most: enough to look alive, few enough that a
// slow terminal (or a serial console) does not slow the work.
constexpr std::chrono::milliseconds kRedrawPeriod{100};

std::string clock(double seconds) {
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressLine::ProgressLine(std::string program, std::string activity, ProgressShown shown)
    : program_(std::move(program)),
      activity_(std::move(activity)),
      shown_(shown == ProgressShown::WhenATerminal && isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()),
      lastDrawn_(start_ - kRedrawPeriod) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::onFrame(const pc::vga::Frame& frame) {
    lastNs_ = frame.startNs;
    frames_ = frame.number + 1;
    if (shown_ && std::chrono::steady_clock::now() - lastDrawn_ >= kRedrawPeriod) {
        char progress[96];
        std::snprintf(progress, sizeof progress, "%.1f s emulated, %llu frames, %s elapsed", emulatedSeconds(),
                      static_cast<unsigned long long>(frames_), clock(elapsedSeconds()).c_str());
        draw(progress);
    }
}

void ProgressLine::onExit(uint64_t timeNs, const pc::RunResult& /*result*/) {
    lastNs_ = timeNs;
    clear();
}

void ProgressLine::onStepsDone(uint64_t done, uint64_t total, const std::string& unit) {
    if (!shown_) {
        return;
    }
    const double elapsed = elapsedSeconds();
    std::string progress = std::to_string(done) + " of " + std::to_string(total) + " " + unit + ", " +
                           clock(elapsed) + " elapsed";
    // The pace so far, for the steps left: the steps are alike enough.
    if (done > 0 && done < total) {
        progress += ", about " + clock(elapsed * static_cast<double>(total - done) / static_cast<double>(done)) + " left";
    }
    draw(progress);
}

double ProgressLine::elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressLine::draw(const std::string& progress) {
    lastDrawn_ = std::chrono::steady_clock::now();
    std::fprintf(stderr, "\r%s: %s: %s\x1b[K", program_.c_str(), activity_.c_str(), progress.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::clear() {
    if (drawn_) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

}  // namespace frontend
