#include "frontend/terminal/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace frontend {

namespace {

// Set by the signal handlers, read by the live loop. Each handler also
// writes a byte to the wake pipe, which the loop's sleep watches beside the
// terminal: a signal taken by another thread (SDL's audio thread, say)
// interrupts no sleep of the loop's own, and one that comes just before the
// sleep begins would otherwise wait out its timeout.
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t suspendAsked = 0;  // SIGTSTP
volatile sig_atomic_t continued = 0;     // SIGCONT
int wakePipe[2] = {-1, -1};
// False when SIGTSTP was ignored when the run began (a shell without job
// control): it stays ignored, and so does Ctrl+Z.
bool suspendAllowed = true;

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
void onSuspend(int) {
    suspendAsked = 1;
    wakeTheLoop();
}
void onContinue(int) {
    continued = 1;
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
    // The terminal is put back before the process stops, and taken again
    // once it goes on (in the live loop: see TerminalDisplay::pollInput).
    {SIGTSTP, onSuspend},
    {SIGCONT, onContinue},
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
        const HandledSignal& handled = kHandledSignals[slot];
        sigaction(handled.signalNumber, nullptr, &savedActions[slot]);
        if (handled.signalNumber == SIGTSTP) {
            suspendAllowed = savedActions[slot].sa_handler != SIG_IGN;
            if (!suspendAllowed) {
                continue;
            }
        }
        action.sa_handler = handled.handler;
        sigaction(handled.signalNumber, &action, nullptr);
    }
}

void restoreHandlers() {
    for (std::size_t slot = 0; slot < std::size(kHandledSignals); ++slot) {
        sigaction(kHandledSignals[slot].signalNumber, &savedActions[slot], nullptr);
    }
    closeWakePipe();
}

// Stops the process (with its process group) as SIGTSTP's own action does,
// and returns once it has been continued (or at once, for a process group
// the kernel will not stop: one no shell of its session waits on).
void stopUntilContinued(SuspendWhom whom) {
    struct sigaction byDefault {};
    sigemptyset(&byDefault.sa_mask);
    byDefault.sa_handler = SIG_DFL;
    struct sigaction ours {};
    sigaction(SIGTSTP, &byDefault, &ours);
    // Either way this thread, running, takes the signal as the call
    // returns: the process stops here, not somewhere further on with the
    // handler back in place.
    if (whom == SuspendWhom::ProcessGroup) {
        kill(0, SIGTSTP);
    } else {
        raise(SIGTSTP);
    }
    sigaction(SIGTSTP, &ours, nullptr);
}

// Sets the terminal's mode, but not from the background: when the job was
// stopped from outside, its shell may have taken the terminal back before
// this process comes to put it back, and set its own mode. SIGTTOU is held
// off meanwhile, so that should the shell take the terminal in between, the
// process is not stopped halfway through.
void setModeInTheForeground(const termios& mode) {
    if (tcgetpgrp(STDIN_FILENO) != getpgrp()) {
        return;
    }
    sigset_t terminalOutput;
    sigemptyset(&terminalOutput);
    sigaddset(&terminalOutput, SIGTTOU);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &terminalOutput, &saved);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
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
constexpr const char* kHideCursor = "\x1b[?25l";

}  // namespace

// Stays set after the display is destroyed; only the next open() clears it.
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
    suspendAsked = 0;
    continued = 0;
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
    std::unique_ptr<TerminalDisplay> display(
        new TerminalDisplay(saved, raw, coloursOfEnvironment(environmentOfProcess())));
    display->writeAll(kEnterScreen);
    display->onScreen_ = true;
    std::string unused;
    display->fitsAndPlace(unused);
    return display;
}

TerminalDisplay::TerminalDisplay(const termios& saved, const termios& raw, TerminalColours colours)
    : saved_(saved), raw_(raw), colours_(colours), painter_(colours, placement_) {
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
    // Not again when it was put back for a suspension: the shell's screen
    // would be cleared.
    if (onScreen_) {
        leaveScreen();
    }
    restoreHandlers();
    quietStandardError_.reset();
}

void TerminalDisplay::leaveScreen() {
    writeAll(kLeaveScreen);
    setModeInTheForeground(saved_);
    onScreen_ = false;
}

// The terminal is put back as the shell had it, then the process stops
// (for Ctrl+Z, with its process group, as the terminal itself stops a job:
// a script that started textshow stops too, and its shell sees the job
// stopped only once the terminal is put back); once it is continued,
// pollInput takes the terminal again.
void TerminalDisplay::suspend(SuspendWhom whom) {
    leaveScreen();
    stopUntilContinued(whom);
}

// After a suspension, or a SIGSTOP (which cannot be caught, so the screen
// stayed as it was, but the shell may have put the terminal in its own mode
// and written over the screen): raw mode again, the screen, and all of it
// drawn anew, in the terminal's present size.
void TerminalDisplay::resume() {
    // The mode first: continued in the background (with bg), this stops
    // the process again (SIGTTOU) before it draws over the shell's screen,
    // until it is brought to the foreground.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw_);
    writeAll(onScreen_ ? kHideCursor : kEnterScreen);
    onScreen_ = true;
    std::string unused;
    fitsAndPlace(unused);
    painter_.invalidate();
    if (shownAny_) {
        paint();
    }
}

// Carries on after a partial write and retries after a signal. Any other failure sets writeFailed_
// for good: later calls write nothing, and pollInput() stops the run.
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
    std::optional<SuspendWhom> suspension;
    for (;;) {
        drainWakePipe();
        if (endsTheRun(sink)) {
            return;
        }
        if (suspendAsked != 0) {
            suspendAsked = 0;
            suspension = SuspendWhom::ThisProcess;
        }
        if (suspension) {
            suspend(*suspension);
            suspension.reset();
            // A signal may have come while it stood still (a terminal
            // closed meanwhile: its shell sends SIGHUP with the SIGCONT),
            // and ends it as it is.
            if (endsTheRun(sink)) {
                return;
            }
        }
        if (continued != 0 || !onScreen_) {
            continued = 0;
            resume();
            sink.continued();
        }
        if (resized != 0) {
            resized = 0;
            std::string message;
            fitsAndPlace(message);
            painter_.invalidate();
            paint();
        }
        if (readInput(sink) != TerminalRequest::Suspend || !suspendAllowed) {
            return;
        }
        suspension = SuspendWhom::ProcessGroup;  // Ctrl+Z
    }
}

TerminalRequest TerminalDisplay::readInput(LiveInputSink& sink) {
    char bytes[256];
    while (inputWaiting()) {
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            break;  // a signal came (handled next time), or the terminal has gone
        }
        if (parseTerminalInput(std::string_view(bytes, static_cast<std::size_t>(count)), sink) ==
            TerminalRequest::Suspend) {
            return TerminalRequest::Suspend;
        }
    }
    return TerminalRequest::None;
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
