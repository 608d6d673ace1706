/*
 * Draws progress on a single terminal line. Both progress classes update their figures on every
 * event but build and draw text only when the RedrawnLine they own says it is due, which keeps
 * frequent events cheap.
 */
#include "frontend/common/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace frontend {
namespace {

// Ten redraws a second at most: enough to look alive, few enough that a
// slow terminal (or a serial console) does not slow the work.
constexpr std::chrono::milliseconds kRedrawPeriod{100};

// Rounds to the nearest second and has no hours: 75.6 gives "1:16" and 3,600 gives "60:00".
std::string clock(double seconds) {
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

// The terminal is tested once, here. lastDrawn_ is computed from start_, which therefore has to
// stay declared before it.
RedrawnLine::RedrawnLine(std::string program, ProgressShown shown)
    : program_(std::move(program)),
      shown_(shown == ProgressShown::WhenATerminal && isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()),
      lastDrawn_(start_ - kRedrawPeriod) {}

RedrawnLine::~RedrawnLine() { clear(); }

bool RedrawnLine::due() const {
    return shown_ && (!drawn_ || std::chrono::steady_clock::now() - lastDrawn_ >= kRedrawPeriod);
}

// Does not look at shown_ itself; callers ask due() or shown() first. The erase sequence after the
// text removes the rest of a longer earlier line.
void RedrawnLine::draw(const std::string& text) {
    lastDrawn_ = std::chrono::steady_clock::now();
    std::fprintf(stderr, "\r%s: %s\x1b[K", program_.c_str(), text.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

// Writes nothing unless a line is on the terminal, so repeated calls are harmless. Clearing also
// makes the next redraw due at once.
void RedrawnLine::clear() {
    if (drawn_) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

double RedrawnLine::elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

ProgressLine::ProgressLine(std::string program, std::string activity, ProgressShown shown)
    : activity_(std::move(activity)), line_(std::move(program), shown) {}

void ProgressLine::onFrame(const pc::vga::Frame& frame) {
    // Kept up even when no line is shown, because emulatedSeconds() and frames() report these
    // figures.
    lastNs_ = frame.startNs;
    frames_ = frame.number + 1;
    if (line_.due()) {
        draw();
    }
}

void ProgressLine::onExit(uint64_t timeNs, const pc::RunResult& /*result*/) {
    lastNs_ = timeNs;
    clear();
}

void ProgressLine::showEncoded(double videoSeconds) {
    encodedSeconds_ = videoSeconds;
    if (line_.due()) {
        draw();
    }
}

void ProgressLine::draw() {
    char encoded[48] = "";
    // A negative value means that no encoding has been reported, and that part is left out.
    if (encodedSeconds_ >= 0) {
        std::snprintf(encoded, sizeof encoded, ", %.1f s of video encoded", encodedSeconds_);
    }
    char text[200];
    std::snprintf(text, sizeof text, "%s: %.1f s emulated, %llu frames%s, %s elapsed", activity_.c_str(),
                  emulatedSeconds(), static_cast<unsigned long long>(frames_), encoded,
                  clock(line_.elapsedSeconds()).c_str());
    line_.draw(text);
}

CountProgressLine::CountProgressLine(std::string program, std::string activity, std::string items,
                                     std::size_t total, ProgressShown shown)
    : activity_(std::move(activity)), items_(std::move(items)), total_(total), line_(std::move(program), shown) {
    // Shows the line at "0 of N", before the first item is done.
    if (line_.shown()) {
        draw();
    }
}

void CountProgressLine::advance() {
    ++done_;
    if (line_.due()) {
        draw();
    }
}

void CountProgressLine::draw() {
    std::string text = activity_ + ": " + std::to_string(done_) + " of " + std::to_string(total_) + " " + items_;
    // Avoids a division by zero. With 17 of 200 items done in 34 s, the mean is 2 s and the 183
    // left give "6:06". The subtraction is unsigned and needs done_ to be no greater than total_.
    if (done_ > 0) {
        const double left = line_.elapsedSeconds() / static_cast<double>(done_) * static_cast<double>(total_ - done_);
        text += ", " + clock(left) + " left";
    }
    line_.draw(text);
}

}  // namespace frontend
