#pragma once

// One run of Debian's DOSBox for a test: a folder that becomes drive C:,
// a batch file that DOSBox runs and then exits, keys typed into its window
// with xdotool, screenshots and raw OPL captures through its hot keys. Needs
// an X display (the tests run under support/with_xvfb.sh).
//
// DOSBox's exit code says nothing about the programs it ran, so the batch
// files write what the tests check into files on drive C:.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class DosboxSession {
public:
    explicit DosboxSession(const std::string& name);
    ~DosboxSession();
    DosboxSession(const DosboxSession&) = delete;
    DosboxSession& operator=(const DosboxSession&) = delete;

    std::filesystem::path drive() const { return folder_ / "c"; }
    // DOSBox's captures with this extension (".png", ".dro"), in name order.
    std::vector<std::filesystem::path> capturedFiles(const std::string& extension) const;
    void copyToDrive(const std::filesystem::path& file, const std::string& dosName);
    void writeToDrive(const std::string& dosName, const std::vector<uint8_t>& bytes);
    // RUN.BAT, lines joined with CR LF.
    void writeBatch(const std::vector<std::string>& lines);
    // RUN.BAT: the lines, then DONE.TXT written, then DOSBox held at the
    // prompt by pauses enough for the Enter presses the programs had no
    // use for (they wait in the keyboard buffer).
    void writeBatchThatHoldsAtTheEnd(const std::vector<std::string>& lines);
    // TEXTFM and `executable` as SHOW.EXE on the drive, and a RUN.BAT that
    // loads the driver, runs the presentation and leaves "exit 0" or
    // "failed" in EXIT.TXT.
    void preparePresentation(const std::filesystem::path& executable);
    // Presses Enter every `interval` until the batch has written DONE.TXT;
    // false when `limit` passes first.
    bool pressReturnUntilDone(std::chrono::milliseconds interval, std::chrono::seconds limit);
    std::string readFromDrive(const std::string& dosName) const;

    // Starts DOSBox on RUN.BAT and waits for its window.
    bool start(std::string& error);
    // Presses the keys together (xdotool names: Return, alt, F2, ctrl, F5),
    // slowly enough for DOSBox to see each one.
    void pressKeys(const std::vector<std::string>& keys);
    // Holds one key down until released (DOSBox sends its make code once,
    // and port 0x60 keeps it).
    void holdKey(const std::string& key);
    void releaseKey(const std::string& key);
    // Takes a screenshot (Ctrl+F5) and returns its file, or an empty path.
    std::filesystem::path screenshot();
    bool waitForExit(std::chrono::seconds limit);
    bool running();
    std::string log() const;

private:
    std::filesystem::path captures() const { return folder_ / "capture"; }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    std::string window_;
};

}  // namespace testing_support
