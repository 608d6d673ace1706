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
        draw();
    }
}

void ProgressLine::onExit(uint64_t timeNs, const pc::RunResult& /*result*/) {
    lastNs_ = timeNs;
    clear();
}

void ProgressLine::showEncoded(double videoSeconds) {
    encodedSeconds_ = videoSeconds;
    if (shown_ && std::chrono::steady_clock::now() - lastDrawn_ >= kRedrawPeriod) {
        draw();
    }
}

void ProgressLine::draw() {
    const auto now = std::chrono::steady_clock::now();
    lastDrawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    char encoded[48] = "";
    if (encodedSeconds_ >= 0) {
        std::snprintf(encoded, sizeof encoded, ", %.1f s of video encoded", encodedSeconds_);
    }
    std::fprintf(stderr, "\r%s: %s: %.1f s emulated, %llu frames%s, %s elapsed\x1b[K", program_.c_str(),
                 activity_.c_str(), emulatedSeconds(), static_cast<unsigned long long>(frames_), encoded,
                 clock(elapsed).c_str());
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
