// The terminal front end in a real terminal: tmux, driven from outside with
// send-keys and read with capture-pane, as a person's terminal would be.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/block/block.h"
#include "support/file_contents.h"
#include "support/run_command.h"

namespace {

using testing_support::runCommand;
using namespace std::chrono_literals;
using testing_support::readText;

// Where textshow's standard error goes in a session: a file the test
// reads, or the terminal, as when a person runs it.
enum class StandardError { ToFile, ToTerminal };

// How textshow is started in the pane.
enum class Launch {
    // By the shell that runs the pane's command line, which then writes down
    // the exit code and the terminal's mode and waits, so that the pane
    // stays to be read.
    PaneCommand,
    // By a script that is the pane's command: the shell that runs it leads
    // the terminal's session, without job control, and outlives the
    // terminal's closing (it ignores SIGHUP) to write down the exit code.
    ScriptInPane,
    // By the same script, run as a job of an interactive shell in the pane,
    // as a person would run it: Ctrl+Z, fg and a closed terminal as a shell
    // with job control deals with them.
    ScriptAsShellJob,
    // Typed into an interactive shell, the job textshow's alone; the exit
    // code is written down by the line that brings it back with fg.
    ProgramAsShellJob,
};

// A name no other session has, in this process or another one.
std::string uniqueSessionName() {
    static int sessions = 0;
    return "textshow-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
}

// The rows of the built-in screen image with the box's left side on its
// shade (code page 437's 0xB0 0xBA, "░║"): cells that stay as they are
// once revealed, so that a terminal shows them all only when the whole
// screen was drawn.
int boxSidesInScreenImage() {
    const std::string block = readText(TEXTSHOW_BUILTIN_BLOCK_BIN);
    int rows = 0;
    for (int row = 0; row < 25; ++row) {
        std::string line;
        for (int column = 0; column < 80; ++column) {
            line += block[static_cast<std::size_t>((row * 80 + column) * 2)];
        }
        rows += line.find("\xB0\xBA") != std::string::npos ? 1 : 0;
    }
    return rows;
}

// One tmux server of the test's own, with one session running textshow in
// a shell that writes down the exit code and the terminal's mode afterwards.
// `environment` sets the sound driver (by default SDL's dummy device).
class TmuxSession {
public:
    TmuxSession(const std::string& arguments, int columns, int rows,
                const std::string& environment = "SDL_AUDIODRIVER=dummy",
                StandardError standardError = StandardError::ToFile)
        : socket_(uniqueSessionName()),
          folder_(std::filesystem::temp_directory_path() / socket_) {
        std::filesystem::create_directories(folder_);
        const std::string errors =
            standardError == StandardError::ToFile ? " 2>" + (folder_ / "stderr").string() : std::string();
        const std::string script = environment + " " + std::string(TEXTSHOW_EXECUTABLE) + " " + arguments +
                                   errors + "; echo $? >" +
                                   (folder_ / "rc").string() + "; stty -a >" + (folder_ / "stty").string() +
                                   "; sleep 60";
        runCommand(tmux("new-session -d -s show -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                        " -e LC_ALL=C.UTF-8 " + quoted(script)));
    }
    // Started as `launch` says, with SDL's dummy sound device and standard
    // error to a file.
    TmuxSession(Launch launch, const std::string& arguments, int columns, int rows)
        : socket_(uniqueSessionName()),
          folder_(std::filesystem::temp_directory_path() / socket_),
          launch_(launch) {
        std::filesystem::create_directories(folder_);
        const std::string command = "SDL_AUDIODRIVER=dummy " + std::string(TEXTSHOW_EXECUTABLE) + " " + arguments +
                                    " 2>" + (folder_ / "stderr").string();
        // A shell that exits leaving a stopped job sends it SIGHUP, then
        // SIGTERM: the script outlives both.
        const std::filesystem::path script = folder_ / "run.sh";
        std::ofstream(script) << "trap : HUP TERM\n" << command << "\n" << noteTheEnd() << "\n";
        const std::string size = " -x " + std::to_string(columns) + " -y " + std::to_string(rows);
        if (launch == Launch::ScriptInPane) {
            runCommand(tmux("new-session -d -s show" + size + " -e LC_ALL=C.UTF-8 " + quoted("sh " + script.string())));
            return;
        }
        // No history written, and a prompt to wait for before typing.
        runCommand(tmux("new-session -d -s show" + size + " -e LC_ALL=C.UTF-8 " +
                        quoted("HISTFILE=/dev/null PS1=ready: exec bash --norc --noprofile -i")));
        waitForText("ready:");
        typeLine(launch == Launch::ProgramAsShellJob ? command : "sh " + script.string());
    }
    ~TmuxSession() {
        runCommand(tmux("kill-server"));
        std::filesystem::remove_all(folder_);
    }

    // The pane's lines; with Colours::Kept, with the escape sequences of
    // their colours and attributes as well.
    enum class Colours { Left, Kept };
    std::vector<std::string> screen(Colours colours = Colours::Left) const {
        const std::string text =
            runCommand(tmux(colours == Colours::Kept ? "capture-pane -e -p -t show" : "capture-pane -p -t show")).output;
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }
    // Waits (a bounded time) until the pane shows what `shown` looks for.
    template <typename Predicate>
    bool waitFor(Predicate&& shown) const {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (shown()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Whether a line of the pane has `text`.
    bool shows(const std::string& text) const {
        for (const std::string& line : screen()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    bool waitForText(const std::string& text) const {
        return waitFor([&] { return shows(text); });
    }
    int linesWith(const std::string& text) const {
        int lines = 0;
        for (const std::string& line : screen()) {
            lines += line.find(text) != std::string::npos ? 1 : 0;
        }
        return lines;
    }
    // Whether the built-in screen image is all there (revealed, or drawn
    // anew), by the cells of it that do not change.
    bool showsTheWholeScreenImage() const { return linesWith("\u2591\u2551") == boxSidesInScreenImage(); }
    // Waits (at most `limit`) until the program has ended; its exit code,
    // or -1.
    int waitForExit(std::chrono::milliseconds limit = 20s) const {
        for (int attempt = 0; attempt < limit / 100ms; ++attempt) {
            const std::string rc = readText(folder_ / "rc");
            if (!rc.empty()) return std::stoi(rc);
            std::this_thread::sleep_for(100ms);
        }
        return -1;
    }
    void sendKeys(const std::string& keys) const { runCommand(tmux("send-keys -t show " + keys)); }
    // Types a line into the pane, as into a shell, and Enter.
    void typeLine(const std::string& line) const {
        runCommand(tmux("send-keys -t show -l " + quoted(line)));
        sendKeys("Enter");
    }
    void closeWindow() const { runCommand(tmux("kill-window -t show")); }
    // The stopped job, with the shell's fg.
    void bringBackWithFg() const { typeLine(launch_ == Launch::ProgramAsShellJob ? "fg; " + noteTheEnd() : "fg"); }
    void resize(int columns, int rows) const {
        runCommand(tmux("resize-window -t show -x " + std::to_string(columns) + " -y " + std::to_string(rows)));
    }
    std::string paneFlags() const {
        return runCommand(tmux("display -p -t show '#{cursor_flag} #{alternate_on}'")).output;
    }
    // textshow's process, in the pane's session (of which the pane's own
    // process is the leader), or -1.
    int programPid() const {
        const std::string leader = firstLine(runCommand(tmux("list-panes -t show -F '#{pane_pid}'")).output);
        const std::string found = runCommand("pgrep -x -s " + leader + " textshow").output;
        return found.empty() ? -1 : std::stoi(found);
    }
    // The terminal's mode once the program has ended, as the script that
    // ran it wrote it down;
    std::string terminalMode() const { return readText(folder_ / "stty"); }
    // and as it is now, read from outside.
    std::string terminalModeNow() const { return runCommand("stty -a -F " + terminalPath()).output; }
    void changeTerminalMode(const std::string& settings) const {
        runCommand("stty -F " + terminalPath() + " " + settings);
    }
    const std::filesystem::path& folder() const { return folder_; }
    std::string errors() const { return readText(folder_ / "stderr"); }

private:
    std::string tmux(const std::string& command) const { return "tmux -L " + socket_ + " " + command; }
    static std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
    // Shell commands that write down the terminal's mode and the exit code
    // (last: the test reads the mode once the code is there).
    std::string noteTheEnd() const {
        return "code=$?; stty -a >" + (folder_ / "stty").string() + " 2>/dev/null; echo $code >" +
               (folder_ / "rc").string();
    }
    // The pane's terminal, /dev/pts/N.
    std::string terminalPath() const {
        return firstLine(runCommand(tmux("display -p -t show '#{pane_tty}'")).output);
    }
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }

    std::string socket_;
    std::filesystem::path folder_;
    Launch launch_ = Launch::PaneCommand;
};

// The row and column of `text` in the built-in screen image.
std::pair<int, int> placeInScreenImage(const std::string& text) {
    const std::string block = readText(TEXTSHOW_BUILTIN_BLOCK_BIN);
    for (int row = 0; row < 25; ++row) {
        std::string line;
        for (int column = 0; column < 80; ++column) {
            line += block[static_cast<std::size_t>((row * 80 + column) * 2)];
        }
        if (const std::size_t column = line.find(text); column != std::string::npos) {
            return {row, static_cast<int>(column)};
        }
    }
    return {-1, -1};
}

// Whether stty -a lists the setting as on (not with a leading minus).
bool hasSetting(const std::string& mode, const std::string& setting) {
    std::istringstream words(mode);
    std::string word;
    while (words >> word) {
        if (word == setting) return true;
    }
    return false;
}

// What /proc tells of a process: its state ('T' when stopped), its process
// group, and how often it has slept of its own accord (its main thread).
struct ProcessInfo {
    char state = '?';
    int processGroup = -1;
    long voluntarySwitches = -1;
};

ProcessInfo processInfo(int pid) {
    ProcessInfo info;
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::string stat = readText(folder + "/stat");
    // "PID (NAME) STATE PARENT GROUP ...", the name perhaps with spaces.
    if (const std::size_t nameEnd = stat.rfind(')'); nameEnd != std::string::npos) {
        std::istringstream fields(stat.substr(nameEnd + 1));
        int parent = -1;
        fields >> info.state >> parent >> info.processGroup;
    }
    std::istringstream status(readText(folder + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            info.voluntarySwitches = std::stol(line.substr(line.find(':') + 1));
        }
    }
    return info;
}

void expectTerminalPutBack(const TmuxSession& session) {
    const std::string mode = session.terminalMode();
    for (const char* setting : {"icanon", "echo", "isig", "icrnl"}) {
        EXPECT_TRUE(hasSetting(mode, setting)) << setting << " in\n" << mode;
    }
    EXPECT_EQ(session.paneFlags(), "1 0\n");  // cursor shown, main screen
}

// The column, in characters, at which `text` starts in a UTF-8 line.
std::optional<std::size_t> characterColumnOf(const std::string& line, const std::string& text) {
    const std::size_t at = line.find(text);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

TEST(Terminal, ShowsTheScreenImageInPlaceAndCtrlCPutsTheTerminalBack) {
    const std::string title = "text-mode presentations";
    const auto [row, column] = placeInScreenImage(title);
    ASSERT_GE(row, 0);
    TmuxSession session("--display terminal", 100, 30);
    // Once revealed, the image stays: centred, 10 columns and 2 rows in.
    const auto inPlace = [&, row = row, column = column] {
        const std::vector<std::string> screen = session.screen();
        const auto line = static_cast<std::size_t>(row + 2);
        return line < screen.size() &&
               characterColumnOf(screen[line], title) == static_cast<std::size_t>(column + 10);
    };
    ASSERT_TRUE(session.waitFor(inPlace)) << session.errors();
    session.sendKeys("C-c");
    EXPECT_EQ(session.waitForExit(), 130) << session.errors();
    expectTerminalPutBack(session);
}

// The title shows while the reveal still runs, before the player reads the
// keyboard; on a busy machine an Enter that early comes and goes unseen, so
// it is pressed again until the presentation ends. The exit code, or -1.
int pressEnterUntilTheEnd(const TmuxSession& session) {
    int code = -1;
    for (int press = 0; press < 20 && code < 0; ++press) {
        session.sendKeys("Enter");
        code = session.waitForExit(1s);
    }
    return code;
}

TEST(Terminal, EnterRunsThePresentationToItsEnd) {
    TmuxSession session("--display terminal", 80, 25);
    ASSERT_TRUE(session.waitForText("text-mode presentations")) << session.errors();
    EXPECT_EQ(pressEnterUntilTheEnd(session), 0) << session.errors();
    expectTerminalPutBack(session);
}

TEST(Terminal, SigtermPutsTheTerminalBack) {
    TmuxSession session("--display terminal", 80, 25);
    ASSERT_TRUE(session.waitForText("text-mode presentations")) << session.errors();
    runCommand("kill -TERM " + std::to_string(session.programPid()));
    EXPECT_EQ(session.waitForExit(), 143) << session.errors();
    expectTerminalPutBack(session);
}

// With no sound device (ALSA with a configuration that names none), what
// the sound library prints never reaches the terminal: after the screen is
// put back, one line says that the presentation played silent.
TEST(Terminal, WithNoSoundDeviceOneLineSaysItPlaysSilent) {
    const std::filesystem::path noDevices =
        std::filesystem::temp_directory_path() / ("textshow-no-sound-" + std::to_string(getpid()) + ".conf");
    std::ofstream(noDevices) << "# no PCM devices\n";
    TmuxSession session("--display terminal", 160, 30,
                        "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + noDevices.string(), StandardError::ToTerminal);
    ASSERT_TRUE(session.waitForText("text-mode presentations"));
    for (const std::string& line : session.screen()) {
        EXPECT_EQ(line.find("ALSA"), std::string::npos) << "over the screen: " << line;
    }
    session.sendKeys("Escape");
    EXPECT_EQ(session.waitForExit(), 6);
    std::filesystem::remove(noDevices);
    std::vector<std::string> shown;
    for (const std::string& line : session.screen()) {
        if (!line.empty()) shown.push_back(line);
    }
    ASSERT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
    EXPECT_NE(shown[0].find("textshow: no sound device ("), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("the presentation plays silent"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], "textshow: stopped with Escape");
}

TEST(Terminal, ATerminalTooSmallIsToldSo) {
    TmuxSession session("--display terminal", 70, 20);
    EXPECT_EQ(session.waitForExit(), 2);
    EXPECT_NE(session.errors().find("the terminal is 70 x 20; the presentation needs at least 80 x 24"),
              std::string::npos)
        << session.errors();
}

// A terminal of 80 x 24 (xterm's own size) shows rows 0-23 from its top
// line, the prompt on the lowest row a block can give it (23, counted from
// 1) among them; once the terminal is put back, one line says how to see
// the rest.
TEST(Terminal, TwentyFourRowsShowAllButTheBottomRowAndSaySo) {
    const std::string title = "text-mode presentations";
    const auto [row, column] = placeInScreenImage(title);
    ASSERT_GE(row, 0);
    std::string block = readText(TEXTSHOW_BUILTIN_BLOCK_BIN);
    ASSERT_EQ(block.size(), core::kBlockSize);
    block[core::kOptionsOffset + core::kPromptRowIndex] = 23;
    const std::filesystem::path blockFile =
        std::filesystem::temp_directory_path() / (uniqueSessionName() + "-prompt-23.bin");
    std::ofstream(blockFile, std::ios::binary) << block;
    TmuxSession session("--display terminal --block " + blockFile.string(), 80, 24);
    const auto shown = [&, row = row, column = column] {
        const std::vector<std::string> screen = session.screen();
        return screen.size() == 24 &&
               characterColumnOf(screen[static_cast<std::size_t>(row)], title) == static_cast<std::size_t>(column) &&
               screen[22].find("Jump on [ENTER] to Continue...") != std::string::npos &&
               screen[23].find("\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591") != std::string::npos;
    };
    const bool inPlace = session.waitFor(shown);
    std::filesystem::remove(blockFile);
    ASSERT_TRUE(inPlace) << session.errors() << testing::PrintToString(session.screen());
    session.sendKeys("Escape");
    EXPECT_EQ(session.waitForExit(), 6) << session.errors();
    EXPECT_EQ(session.errors(),
              "textshow: 24 of 25 rows shown; a 25-row terminal or --display window shows all\n"
              "textshow: stopped with Escape\n");
    expectTerminalPutBack(session);
}

// The screen follows the terminal's size as it changes: centred, from the
// top line in 24 rows, and a line to say so when it has become too small.
TEST(Terminal, ResizingPlacesTheScreenAgain) {
    const std::string title = "text-mode presentations";
    const auto [row, column] = placeInScreenImage(title);
    ASSERT_GE(row, 0);
    TmuxSession session("--display terminal", 100, 30);
    const auto titleAt = [&](int line, int characters) {
        return [&session, &title, line, characters] {
            const std::vector<std::string> screen = session.screen();
            return static_cast<std::size_t>(line) < screen.size() &&
                   characterColumnOf(screen[static_cast<std::size_t>(line)], title) ==
                       static_cast<std::size_t>(characters);
        };
    };
    ASSERT_TRUE(session.waitFor(titleAt(row + 2, column + 10))) << session.errors();
    session.resize(80, 24);
    EXPECT_TRUE(session.waitFor(titleAt(row, column))) << testing::PrintToString(session.screen());
    session.resize(70, 20);
    EXPECT_TRUE(session.waitForText("textshow needs a terminal of 80 x 24; make this one larger"))
        << testing::PrintToString(session.screen());
    session.resize(100, 30);
    EXPECT_TRUE(session.waitFor(titleAt(row + 2, column + 10))) << testing::PrintToString(session.screen());
    session.sendKeys("Escape");
    EXPECT_EQ(session.waitForExit(), 6) << session.errors();
    EXPECT_NE(session.errors().find("textshow: 24 of 25 rows shown"), std::string::npos) << session.errors();
}

// TERM=dumb: the art's characters in their places, and not one escape
// sequence of colour or attribute in the terminal's cells.
TEST(Terminal, ADumbTerminalShowsTheCharactersWithoutColour) {
    const std::string title = "text-mode presentations";
    const auto [row, column] = placeInScreenImage(title);
    ASSERT_GE(row, 0);
    TmuxSession session("--display terminal", 80, 25, "TERM=dumb SDL_AUDIODRIVER=dummy");
    const auto inPlace = [&, row = row, column = column] {
        const std::vector<std::string> screen = session.screen();
        return screen.size() == 25 &&
               characterColumnOf(screen[static_cast<std::size_t>(row)], title) == static_cast<std::size_t>(column);
    };
    ASSERT_TRUE(session.waitFor(inPlace)) << session.errors();
    for (const std::string& line : session.screen(TmuxSession::Colours::Kept)) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    session.sendKeys("Escape");
    EXPECT_EQ(session.waitForExit(), 6) << session.errors();
}

// A display that does not answer (and no XDG_RUNTIME_DIR, so that the
// Wayland library SDL tries next has something to complain about): the
// run falls back to the terminal, and standard error has textshow's lines
// alone. (Under the leak checker, its count of the suppressions it used,
// which is not the program's to print, is left out too.)
TEST(Terminal, ADisplayThatDoesNotAnswerFallsBackToTheTerminalWithoutLibraryNoise) {
    TmuxSession session("", 80, 25,
                        "env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=:65000 SDL_AUDIODRIVER=dummy "
                        "LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\"");
    ASSERT_TRUE(session.waitForText("text-mode presentations")) << session.errors();
    session.sendKeys("Escape");
    EXPECT_EQ(session.waitForExit(), 6) << session.errors();
    EXPECT_EQ(session.errors(), "textshow: stopped with Escape\n");
}

// The terminal as the program has it while it plays: raw mode, the
// alternate screen, the cursor hidden.
void expectTerminalTaken(const TmuxSession& session) {
    const std::string mode = session.terminalModeNow();
    for (const char* setting : {"-icanon", "-echo", "-isig", "-icrnl"}) {
        EXPECT_TRUE(hasSetting(mode, setting)) << setting << " in\n" << mode;
    }
    EXPECT_EQ(session.paneFlags(), "0 1\n");
}

// SIGTSTP to textshow alone (the script that started it goes on waiting,
// so the shell does not take the terminal back): the terminal is as the
// shell had it while the program is stopped, and after SIGCONT the program
// has it again, draws the whole screen anew and plays on.
TEST(Terminal, SigtstpPutsTheTerminalBackUntilSigcont) {
    ASSERT_GT(boxSidesInScreenImage(), 10);
    TmuxSession session(Launch::ScriptAsShellJob, "--display terminal --mute", 80, 25);
    ASSERT_TRUE(session.waitFor([&] { return session.showsTheWholeScreenImage(); })) << session.errors();
    const int pid = session.programPid();
    ASSERT_GT(pid, 0);
    runCommand("kill -TSTP " + std::to_string(pid));
    ASSERT_TRUE(session.waitFor([&] { return processInfo(pid).state == 'T'; }));
    // The shell's own screen, with the command line that started the job.
    EXPECT_TRUE(session.waitFor([&] { return session.paneFlags() == "1 0\n"; })) << session.paneFlags();
    EXPECT_TRUE(session.waitForText("ready:sh ")) << testing::PrintToString(session.screen());
    const std::string stoppedMode = session.terminalModeNow();
    for (const char* setting : {"icanon", "echo", "isig", "icrnl"}) {
        EXPECT_TRUE(hasSetting(stoppedMode, setting)) << setting << " in\n" << stoppedMode;
    }

    runCommand("kill -CONT " + std::to_string(pid));
    // The alternate screen again, cleared on the way in: the cells that do
    // not change are there only if the whole screen was drawn anew.
    ASSERT_TRUE(session.waitFor([&] { return session.paneFlags() == "0 1\n" && session.showsTheWholeScreenImage(); }))
        << session.paneFlags() << testing::PrintToString(session.screen());
    expectTerminalTaken(session);
    EXPECT_EQ(pressEnterUntilTheEnd(session), 0) << session.errors();
    expectTerminalPutBack(session);
    EXPECT_EQ(session.errors(), "");
}

// The job stopped as a person stops it, or from outside, and brought back
// with fg: the program has the terminal again (the shell put it in its own
// mode meanwhile, and with SIGSTOP, which cannot be caught, wrote over the
// screen), and it ends at once, however it is told to.
TEST(Terminal, AStoppedJobPlaysOnAfterFg) {
    enum class Stop { CtrlZ, SigtstpToTheJob, SigstopToTheJob };
    enum class End { Enter, CtrlC, Escape, Sigterm, Sigint };
    struct Case {
        Launch launch;
        Stop stop;
        End end;
        int exitCode;
    };
    // SIGTSTP to a job of the script and textshow would stop the script at
    // once and let the shell take the terminal while textshow still puts it
    // back; Ctrl+Z, from textshow, stops the job once it has.
    const Case cases[] = {
        {Launch::ScriptAsShellJob, Stop::CtrlZ, End::Enter, 0},
        {Launch::ProgramAsShellJob, Stop::SigtstpToTheJob, End::Sigterm, 143},
        {Launch::ProgramAsShellJob, Stop::SigstopToTheJob, End::Enter, 0},
        {Launch::ProgramAsShellJob, Stop::CtrlZ, End::CtrlC, 130},
        {Launch::ProgramAsShellJob, Stop::SigtstpToTheJob, End::Escape, 6},
        {Launch::ScriptAsShellJob, Stop::SigstopToTheJob, End::Sigint, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "launch " << static_cast<int>(c.launch) << ", stop "
                                        << static_cast<int>(c.stop) << ", end " << static_cast<int>(c.end));
        TmuxSession session(c.launch, "--display terminal --mute", 80, 25);
        ASSERT_TRUE(session.waitFor([&] { return session.showsTheWholeScreenImage(); })) << session.errors();
        const int pid = session.programPid();
        ASSERT_GT(pid, 0);
        const std::string job = "-" + std::to_string(processInfo(pid).processGroup);
        // kill(1), not the shell's own, which may not take a process group.
        switch (c.stop) {
        case Stop::CtrlZ: session.sendKeys("C-z"); break;
        case Stop::SigtstpToTheJob: runCommand("env kill -TSTP -- " + job); break;
        case Stop::SigstopToTheJob: runCommand("env kill -STOP -- " + job); break;
        }
        // The shell says so, and (but after SIGSTOP) on its own screen.
        ASSERT_TRUE(session.waitForText("Stopped")) << testing::PrintToString(session.screen());
        if (c.stop != Stop::SigstopToTheJob) {
            EXPECT_EQ(session.paneFlags(), "1 0\n");
        }
        session.bringBackWithFg();
        ASSERT_TRUE(session.waitFor([&] {
            return session.paneFlags() == "0 1\n" && session.showsTheWholeScreenImage() && !session.shows("Stopped");
        })) << testing::PrintToString(session.screen());
        expectTerminalTaken(session);
        const auto ending = std::chrono::steady_clock::now();
        int code = -1;
        switch (c.end) {
        case End::Enter: code = pressEnterUntilTheEnd(session); break;
        case End::CtrlC: session.sendKeys("C-c"); break;
        case End::Escape: session.sendKeys("Escape"); break;
        case End::Sigterm: runCommand("kill -TERM " + std::to_string(pid)); break;
        case End::Sigint: runCommand("kill -INT " + std::to_string(pid)); break;
        }
        if (c.end != End::Enter) {
            code = session.waitForExit(5s);
            EXPECT_LT(std::chrono::steady_clock::now() - ending, 2s);
        }
        EXPECT_EQ(code, c.exitCode) << session.errors();
        expectTerminalPutBack(session);
    }
}

// SIGTERM to a stopped job waits for it to go on; then the run ends at
// once, and leaves the shell's screen as it is (the terminal was put back
// when the job stopped).
TEST(Terminal, SigtermWhileStoppedEndsTheRunOnceItGoesOn) {
    TmuxSession session(Launch::ProgramAsShellJob, "--display terminal --mute", 80, 25);
    ASSERT_TRUE(session.waitFor([&] { return session.showsTheWholeScreenImage(); })) << session.errors();
    const int pid = session.programPid();
    ASSERT_GT(pid, 0);
    session.sendKeys("C-z");
    ASSERT_TRUE(session.waitForText("Stopped")) << testing::PrintToString(session.screen());
    runCommand("kill -TERM " + std::to_string(pid));
    const auto ending = std::chrono::steady_clock::now();
    session.bringBackWithFg();
    EXPECT_EQ(session.waitForExit(5s), 143) << session.errors();
    EXPECT_LT(std::chrono::steady_clock::now() - ending, 2s);
    EXPECT_TRUE(session.shows("Stopped")) << testing::PrintToString(session.screen());
    expectTerminalPutBack(session);
}

// The terminal put back in canonical mode behind the program's back (as
// a shell would, for a program stopped by SIGSTOP and continued in a way it
// did not see): a read would wait for a whole line, and no signal would end
// it. The program only reads what is there: it plays on, and SIGTERM ends it.
TEST(Terminal, NoReadWaitsForInputThatIsNotThere) {
    TmuxSession session("--display terminal --mute", 80, 25);
    ASSERT_TRUE(session.waitForText("text-mode presentations")) << session.errors();
    const int pid = session.programPid();
    ASSERT_GT(pid, 0);
    session.changeTerminalMode("icanon");
    // It has slept and woken a few times since (to poll the keyboard
    // between frames),
    const long switches = processInfo(pid).voluntarySwitches;
    EXPECT_TRUE(session.waitFor([&] { return processInfo(pid).voluntarySwitches >= switches + 5; }));
    // and the prompt bounces on.
    const std::vector<std::string> before = session.screen();
    EXPECT_TRUE(session.waitFor([&] { return session.screen() != before; }));
    runCommand("kill -TERM " + std::to_string(pid));
    EXPECT_EQ(session.waitForExit(5s), 143) << session.errors();
}

// The terminal closed under the program (the window closed, and with it the
// pane's terminal): it ends as SIGHUP would end it, 129, whether a SIGHUP
// comes or only the failing reads and writes of a terminal that has gone.
TEST(Terminal, AClosedTerminalEndsTheRunAsSighupDoes) {
    enum class Close { Window, WindowOfAStoppedJob, Sighup };
    struct Case {
        Launch launch;
        Close close;
    };
    const Case cases[] = {
        // No SIGHUP: the script leads the session and ignores it.
        {Launch::ScriptInPane, Close::Window},
        // The shell, hung up, sends SIGHUP to its jobs;
        {Launch::ScriptAsShellJob, Close::Window},
        // and to a stopped one, with SIGCONT.
        {Launch::ScriptAsShellJob, Close::WindowOfAStoppedJob},
        {Launch::ScriptInPane, Close::Sighup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "launch " << static_cast<int>(c.launch) << ", close "
                                        << static_cast<int>(c.close));
        TmuxSession session(c.launch, "--display terminal --mute", 80, 25);
        ASSERT_TRUE(session.waitForText("text-mode presentations")) << session.errors();
        const int pid = session.programPid();
        ASSERT_GT(pid, 0);
        switch (c.close) {
        case Close::Window: session.closeWindow(); break;
        case Close::WindowOfAStoppedJob:
            session.sendKeys("C-z");
            ASSERT_TRUE(session.waitFor([&] { return processInfo(pid).state == 'T'; }));
            session.closeWindow();
            break;
        case Close::Sighup: runCommand("kill -HUP " + std::to_string(pid)); break;
        }
        EXPECT_EQ(session.waitForExit(5s), 129) << session.errors();
        EXPECT_EQ(session.errors().find("cannot write"), std::string::npos) << session.errors();
    }
}

}  // namespace
