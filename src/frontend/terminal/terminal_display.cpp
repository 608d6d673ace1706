#include "frontend/terminal/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "frontend/terminal/terminal_input.h"

namespace frontend {

namespace {

// Set by the signal handlers, read by the live loop. Each handler also
// writes a byte to the wake pipe, which the loop's sleep watches beside the
// terminal: a signal taken by another thread (SDL's audio thread, say)
// interrupts no sleep of the loop's own, and one that comes just before the
// sleep begins would otherwise wait out its timeout.
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t resized = 0;
int wakePipe[2] = {-1, -1};

void wakeTheLoop() {
    const int savedErrno = errno;
    const char byte = 0;
    // A full pipe wakes the loop as well as another byte would.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

// The first that comes ends the run (a shell that exits leaving a stopped
// job sends it SIGHUP, then SIGTERM).
void onEndingSignal(int signalNumber) {
    if (pendingSignal == 0) {
        pendingSignal = signalNumber;
    }
    wakeTheLoop();
}
void onResize(int) {
    resized = 1;
    wakeTheLoop();
}

struct HandledSignal {
    int signalNumber;
    void (*handler)(int);
};

// Not constexpr: SIG_IGN is a cast.
const HandledSignal kHandledSignals[] = {
    {SIGINT, onEndingSignal},
    {SIGTERM, onEndingSignal},
    {SIGHUP, onEndingSignal},
    {SIGQUIT, onEndingSignal},
    {SIGWINCH, onResize},
    // A terminal gone away shows as a failed write, not a killed process.
    {SIGPIPE, SIG_IGN},
};

struct sigaction savedActions[std::size(kHandledSignals)];

void openWakePipe() {
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        // Without it a signal still ends the wait it interrupts, and any
        // other wait within a second (see LiveSession::kLongestSleep).
        wakePipe[0] = -1;
        wakePipe[1] = -1;
    }
}

void closeWakePipe() {
    for (int& end : wakePipe) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
}

void drainWakePipe() {
    char bytes[64];
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

void installHandlers() {
    openWakePipe();
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal ends the wait
    for (std::size_t slot = 0; slot < std::size(kHandledSignals); ++slot) {
        action.sa_handler = kHandledSignals[slot].handler;
        sigaction(kHandledSignals[slot].signalNumber, &action, &savedActions[slot]);
    }
}

void restoreHandlers() {
    for (std::size_t slot = 0; slot < std::size(kHandledSignals); ++slot) {
        sigaction(kHandledSignals[slot].signalNumber, &savedActions[slot], nullptr);
    }
    closeWakePipe();
}

// Whether the terminal has hung up (its window closed, the connection to it
// gone): from then on writes fail, reads find nothing and poll says so.
bool terminalClosed() {
    pollfd ends[] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}};
    if (poll(ends, std::size(ends), 0) <= 0) {
        return false;
    }
    for (const pollfd& end : ends) {
        if ((end.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return true;
        }
    }
    return false;
}

// Whether a read of the terminal would find something now. A read is made
// only then: one of a terminal whose mode was changed behind the program's
// back (put back in canonical mode, say) would wait for a whole line, and
// no signal would end that wait.
bool inputWaiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
}

// "80 x 24": the placement's own limits.
std::string fewestSize() {
    return std::to_string(kFewestTerminalColumns) + " x " + std::to_string(kFewestTerminalRows);
}

constexpr const char* kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr const char* kLeaveScreen = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";

}  // namespace

int TerminalDisplay::endingSignal() { return pendingSignal; }

std::unique_ptr<TerminalDisplay> TerminalDisplay::open(std::string& error) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        error = "the terminal display needs standard input and output to be a terminal";
        return nullptr;
    }
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        error = std::string("cannot read the terminal's size: ") + std::strerror(errno);
        return nullptr;
    }
    if (!placeScreen(size.ws_col, size.ws_row)) {
        error = "the terminal is " + std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row) +
                "; the presentation needs at least " + fewestSize();
        return nullptr;
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        error = std::string("cannot read the terminal's mode: ") + std::strerror(errno);
        return nullptr;
    }
    pendingSignal = 0;
    resized = 0;
    installHandlers();
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
        error = std::string("cannot put the terminal in raw mode: ") + std::strerror(errno);
        restoreHandlers();
        return nullptr;
    }
    std::unique_ptr<TerminalDisplay> display(new TerminalDisplay(saved, coloursOfEnvironment(environmentOfProcess())));
    display->writeAll(kEnterScreen);
    std::string unused;
    display->fitsAndPlace(unused);
    return display;
}

TerminalDisplay::TerminalDisplay(const termios& saved, TerminalColours colours)
    : saved_(saved), colours_(colours), painter_(colours, placement_) {
    if (isatty(STDERR_FILENO) != 0) {
        quietStandardError_.emplace(StandardErrorDiversion::Keep::OurLines);
    }
}

TerminalDisplay::~TerminalDisplay() { restore(); }

void TerminalDisplay::restore() {
    if (restored_) {
        return;
    }
    restored_ = true;
    writeAll(kLeaveScreen);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    restoreHandlers();
    quietStandardError_.reset();
}

void TerminalDisplay::writeAll(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size() && !writeFailed_) {
        const ssize_t count = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            writeFailed_ = true;
        }
    }
}

// Places the screen in the terminal (see placeScreen); says so when the
// terminal has become too small for it.
bool TerminalDisplay::fitsAndPlace(std::string& message) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        return !tooSmall_;
    }
    const std::optional<ScreenPlacement> placement = placeScreen(size.ws_col, size.ws_row);
    tooSmall_ = !placement;
    writeAll("\x1b[0m\x1b[2J");
    if (tooSmall_) {
        message = "textshow needs a terminal of " + fewestSize() + "; make this one larger";
        writeAll("\x1b[1;1H" + message.substr(0, size.ws_col));
        return false;
    }
    placement_ = *placement;
    painter_ = TerminalPainter(colours_, placement_);
    return true;
}

void TerminalDisplay::paint() {
    if (tooSmall_) {
        return;
    }
    writeAll(painter_.paint(screen_));
    shownPart_ = shownPart_ || !placement_.showsWholeScreen();
}

std::string TerminalDisplay::noteAfterRun() const {
    if (!shownPart_) {
        return {};
    }
    // One line that fits in the fewest columns the screen is shown in.
    return std::to_string(kFewestTerminalRows) + " of " + std::to_string(kTextRows) + " rows shown; a " +
           std::to_string(kTextRows) + "-row terminal or --display window shows all";
}

void TerminalDisplay::waitForInput(LiveClock::WallClock::time_point deadline) {
    const auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - LiveClock::WallClock::now());
    if (remaining.count() <= 0 || pendingSignal != 0) {
        return;
    }
    const timespec timeout{static_cast<time_t>(remaining.count() / 1'000'000'000),
                           static_cast<long>(remaining.count() % 1'000'000'000)};
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    ppoll(watched, std::size(watched), &timeout, nullptr);  // a signal: handled next
}

// The terminal closed, a signal to end the run or a failed write end it.
bool TerminalDisplay::endsTheRun(LiveInputSink& sink) const {
    // First: a closed terminal ends the run as the SIGHUP its shell may or
    // may not send would, whatever else comes with it (a shell that exits
    // leaving a stopped job sends SIGTERM after the SIGHUP), and the writes
    // fail because it has gone.
    if (terminalClosed()) {
        sink.stop(exitCodeForSignal(SIGHUP), "the terminal was closed");
        return true;
    }
    if (pendingSignal != 0) {
        sink.stop(exitCodeForSignal(pendingSignal), std::string("stopped by signal ") + strsignal(pendingSignal));
        return true;
    }
    if (writeFailed_) {
        sink.stop(kExitOutputFailed, "cannot write to the terminal");
        return true;
    }
    return false;
}

void TerminalDisplay::pollInput(LiveInputSink& sink) {
    drainWakePipe();
    if (endsTheRun(sink)) {
        return;
    }
    if (resized != 0) {
        resized = 0;
        std::string message;
        fitsAndPlace(message);
        painter_.invalidate();
        paint();
    }
    readInput(sink);
}

void TerminalDisplay::readInput(LiveInputSink& sink) {
    char bytes[256];
    while (inputWaiting()) {
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            break;  // a signal came (handled next time), or the terminal has gone
        }
        parseTerminalInput(std::string_view(bytes, static_cast<std::size_t>(count)), sink);
    }
}

void TerminalDisplay::present(const pc::vga::Frame& frame, const pc::vga::Vga& vga) {
    if (!frame.changed && shownAny_) {
        return;  // the terminal shows it already
    }
    shownAny_ = true;
    textCellsOf(frame, vga, screen_);
    paint();
}

}  // namespace frontend
