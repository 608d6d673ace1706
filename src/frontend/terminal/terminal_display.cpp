#include "frontend/terminal/terminal_display.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "frontend/terminal/terminal_input.h"

namespace frontend {

namespace {

// Set by the signal handlers, read by the live loop (which sleeps in
// ppoll, so a signal wakes it at once).
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t resized = 0;

void onEndingSignal(int signalNumber) { pendingSignal = signalNumber; }
void onResize(int) { resized = 1; }

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct sigaction savedActions[sizeof kEndingSignals / sizeof kEndingSignals[0] + 2];

void installHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal ends the wait
    std::size_t slot = 0;
    for (const int signalNumber : kEndingSignals) {
        action.sa_handler = onEndingSignal;
        sigaction(signalNumber, &action, &savedActions[slot++]);
    }
    action.sa_handler = onResize;
    sigaction(SIGWINCH, &action, &savedActions[slot++]);
    // A terminal gone away shows as a failed write, not a killed process.
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, &savedActions[slot]);
}

void restoreHandlers() {
    std::size_t slot = 0;
    for (const int signalNumber : kEndingSignals) {
        sigaction(signalNumber, &savedActions[slot++], nullptr);
    }
    sigaction(SIGWINCH, &savedActions[slot++], nullptr);
    sigaction(SIGPIPE, &savedActions[slot], nullptr);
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
    pollfd input{STDIN_FILENO, POLLIN, 0};
    ppoll(&input, 1, &timeout, nullptr);  // EINTR: a signal came, handled next
}

void TerminalDisplay::pollInput(LiveInputSink& sink) {
    if (pendingSignal != 0) {
        sink.stop(exitCodeForSignal(pendingSignal), std::string("stopped by signal ") + strsignal(pendingSignal));
        return;
    }
    if (writeFailed_) {
        sink.stop(kExitOutputFailed, "cannot write to the terminal");
        return;
    }
    if (resized != 0) {
        resized = 0;
        std::string message;
        fitsAndPlace(message);
        painter_.invalidate();
        paint();
    }
    char bytes[256];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count > 0) {
            parseTerminalInput(std::string_view(bytes, static_cast<std::size_t>(count)), sink);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // nothing more for now (or the terminal has gone)
        }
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
