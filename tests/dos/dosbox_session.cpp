/*
 * Each session owns one folder in the temporary directory, holding drive C:, the captures, the
 * configuration and the log, and at most one DOSBox child process. A test fills the drive and
 * writes RUN.BAT first, because start() makes DOSBox run it at once. Keys then go to the window
 * start() found, and results come back as files: screenshots from the capture folder, text from
 * the drive. The process id is the shared state: running() clears it once the child has ended, and
 * the destructor kills a child that is still there.
 */
#include "dos/dosbox_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/run_command.h"

namespace testing_support {
namespace {

using namespace std::chrono_literals;

// Each key is held this long, and this long apart: DOSBox reads the
// keyboard once a frame and ignores a press and release it sees together.
constexpr auto kKeyStep = 150ms;

}  // namespace

std::vector<std::filesystem::path> DosboxSession::capturedFiles(const std::string& extension) const {
    std::vector<std::filesystem::path> files;
    std::error_code code;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(captures(), code)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

DosboxSession::DosboxSession(const std::string& name)
    : folder_(std::filesystem::temp_directory_path() / ("textshow-dosbox-" + name + "-" + std::to_string(getpid()))) {
    // Process ids are reused, so a folder kept by an earlier failed run could have this name; its
    // old captures would spoil the counts.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(drive());
    std::filesystem::create_directories(captures());
}

// DOSBox is killed and reaped before its folder goes, so it cannot write there during the removal.
// After a failed test the folder stays for inspection.
DosboxSession::~DosboxSession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (!::testing::Test::HasFailure()) {
        std::filesystem::remove_all(folder_);
    }
}

void DosboxSession::copyToDrive(const std::filesystem::path& file, const std::string& dosName) {
    std::filesystem::copy_file(file, drive() / dosName, std::filesystem::copy_options::overwrite_existing);
}

void DosboxSession::writeToDrive(const std::string& dosName, const std::vector<uint8_t>& bytes) {
    std::ofstream out(drive() / dosName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void DosboxSession::writeBatch(const std::vector<std::string>& lines) {
    std::string text = "@echo off\r\n";
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    writeToDrive("RUN.BAT", std::vector<uint8_t>(text.begin(), text.end()));
}

void DosboxSession::writeBatchThatHoldsAtTheEnd(const std::vector<std::string>& lines) {
    std::vector<std::string> batch = lines;
    batch.emplace_back("echo done > DONE.TXT");
    batch.insert(batch.end(), 40, "pause > NUL");
    writeBatch(batch);
}

void DosboxSession::preparePresentation(const std::filesystem::path& executable) {
    copyToDrive(TEXTSHOW_DOS_DRIVER, "TEXTFM.COM");
    copyToDrive(executable, "SHOW.EXE");
    writeBatch({"TEXTFM.COM", "SHOW.EXE", "if errorlevel 1 goto failed", "echo exit 0 > EXIT.TXT", "goto end",
                ":failed", "echo failed > EXIT.TXT", ":end"});
}

// The limit is checked only before a press, so the call can overrun it by about one interval. The
// interval is waited in whole steps of 100 ms: 250 ms becomes three steps, with DONE.TXT looked
// for after each. It must be above zero, or the file is never looked for.
bool DosboxSession::pressReturnUntilDone(std::chrono::milliseconds interval, std::chrono::seconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
        pressKeys({"Return"});
        for (auto waited = std::chrono::milliseconds(0); waited < interval; waited += std::chrono::milliseconds(100)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!readFromDrive("DONE.TXT").empty()) {
                return true;
            }
        }
    }
    return false;
}

// A missing file reads as empty. Binary mode keeps the CR LF that callers compare against.
std::string DosboxSession::readFromDrive(const std::string& dosName) const {
    std::ifstream in(drive() / dosName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool DosboxSession::start(std::string& error) {
    // A fixed speed, so that runs do not depend on how busy the host is:
    // about a 486 at 66 MHz. The VGA-only machine draws text with 9-dot
    // cells, 720 x 400, as the player's own renderer does.
    std::ofstream conf(folder_ / "dosbox.conf");
    // RUN.BAT is started with "call" so that control returns here and "exit" ends DOSBox, which is
    // what waitForExit() waits for.
    conf << "[sdl]\noutput=surface\nmapperfile=" << TEXTSHOW_DOSBOX_MAPPER << "\n"
         << "[dosbox]\nmachine=vgaonly\ncaptures=" << captures().string() << "\n"
         << "[cpu]\ncore=normal\ncputype=386\ncycles=fixed 30000\n"
         << "[mixer]\nnosound=false\nrate=49716\n"
         << "[sblaster]\nsbtype=sb16\noplmode=opl2\noplrate=49716\n"
         << "[autoexec]\nmount c \"" << drive().string() << "\"\nc:\ncall RUN.BAT\nexit\n";
    // Closing flushes the text to disk before the child reads it.
    conf.close();
    const std::string confPath = (folder_ / "dosbox.conf").string();
    const std::string logPath = (folder_ / "dosbox.log").string();
    pid_ = fork();
    if (pid_ < 0) {
        error = "cannot start dosbox";
        return false;
    }
    if (pid_ == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FILE* log = std::fopen(logPath.c_str(), "w");
        if (log != nullptr) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        // execlp returns only on failure. _exit then ends the child without running the test
        // program's exit handlers or flushing its copied buffers.
        execlp("dosbox", "dosbox", "-conf", confPath.c_str(), "-noconsole", static_cast<char*>(nullptr));
        _exit(127);
    }
    // --sync blocks until a window appears, and timeout bounds that to 30 seconds.
    const CommandResult search = runCommand("timeout 30 xdotool search --sync --onlyvisible --pid " +
                                            std::to_string(pid_) + " 2>/dev/null | head -n 1");
    window_ = search.output.substr(0, search.output.find('\n'));
    // The child may still be alive here; pid_ stays set, so the destructor ends it.
    if (window_.empty()) {
        error = "DOSBox's window did not appear: " + log();
        return false;
    }
    return true;
}

// Keys go down in order and up in reverse, so a modifier encloses its key: ctrl down, F5 down, F5
// up, ctrl up, at least 600 ms in all.
void DosboxSession::pressKeys(const std::vector<std::string>& keys) {
    runCommand("xdotool windowfocus " + window_);
    for (const std::string& key : keys) {
        runCommand("xdotool keydown " + key);
        std::this_thread::sleep_for(kKeyStep);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        runCommand("xdotool keyup " + *key);
        std::this_thread::sleep_for(kKeyStep);
    }
}

void DosboxSession::holdKey(const std::string& key) {
    runCommand("xdotool windowfocus " + window_);
    runCommand("xdotool keydown " + key);
}

void DosboxSession::releaseKey(const std::string& key) { runCommand("xdotool keyup " + key); }

std::filesystem::path DosboxSession::screenshot() {
    // Counted before the keys are pressed, so that a larger count means a new file.
    const std::size_t before = capturedFiles(".png").size();
    pressKeys({"ctrl", "F5"});
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::vector<std::filesystem::path> shots = capturedFiles(".png");
        if (shots.size() > before) {
            std::this_thread::sleep_for(100ms);  // written out whole
            return shots.back();
        }
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

bool DosboxSession::running() {
    if (pid_ <= 0) {
        return false;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        // The child is reaped now and its id may be reused; clearing it keeps the destructor from
        // killing a stranger.
        pid_ = -1;
        return false;
    }
    return true;
}

// On false DOSBox is still running. Without a started process it returns true at once.
bool DosboxSession::waitForExit(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

std::string DosboxSession::log() const {
    std::ifstream in(folder_ / "dosbox.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
