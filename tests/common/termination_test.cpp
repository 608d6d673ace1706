// An interrupted run leaves nothing behind: each of INT, TERM and HUP, sent
// while a headless run writes its outputs, while render's ffmpeg encodes,
// while render writes its frames, while play's player plays and while a
// gallery's workers make its presentations, ends the program with 128 +
// the signal, its outputs' folder holding what it held
// before, its temporary folder empty and no process of it left. A SIGKILL
// leaves no child either, and only what a later run clears.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "support/page_template.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kPlayer = TEXTSHOW_EXECUTABLE;
const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const std::string kArt = TEXTSHOW_ART_FIXTURES_DIR "/endoom.bin";

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code code;
    for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
        names.insert(entry->path().filename().string());
    }
    return names;
}

// Whether a process named `name` runs in session `session`.
bool sessionRuns(pid_t session, const std::string& name = "") {
    const std::string command = "pgrep -s " + std::to_string(session) + (name.empty() ? "" : " -x " + name);
    return testing_support::runCommand(command + " >/dev/null").exitCode == 0;
}

// Whether the tool runs in session `session` with workers of its own.
bool workersRun(pid_t session) {
    return testing_support::runCommand("test \"$(pgrep -c -s " + std::to_string(session) +
                                       " -x textshow-author)\" -ge 2")
               .exitCode == 0;
}

bool anyNameHas(const fs::path& folder, const std::string& part) {
    for (const std::string& name : namesIn(folder)) {
        if (name.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

class Interruptions : public testing_support::TempFolderTest {
public:
    fs::path outputs() const { return folder / "out"; }
    fs::path temporaries() const { return folder / "tmp"; }

protected:
    Interruptions() : TempFolderTest("textshow-interrupted-") {}

    // Starts `command` in a session of its own, in the outputs' folder, with
    // its temporary files in temporaries(); returns its process id (and the
    // session's).
    pid_t start(const std::string& command) const {
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            if (chdir(outputs().c_str()) != 0) {
                _exit(126);
            }
            setenv("TMPDIR", temporaries().c_str(), 1);
            const std::string line = "exec " + command + " >/dev/null 2>&1 </dev/null";
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }

    // The exit code, or -1 when it did not exit by itself within the limit
    // (then it is killed).
    static int finish(pid_t child, std::chrono::milliseconds limit) {
        int status = 0;
        if (!waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, limit)) {
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Interruptions, EachEndingSignalLeavesNothingBehind) {
    // Forty presentations, two at a time, on stand-in page files.
    testing_support::writeStandInPageTemplate(folder, {0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00});
    std::string gallery = kAuthor + " web --gallery --no-downloads --jobs 2 -o gallery --template " +
                          (folder / "template").string();
    for (int copy = 0; copy < 40; ++copy) {
        gallery += " " + kArt;
    }
    struct Case {
        const char* name;
        std::string command;
        // The moment to send the signal: something the run is doing.
        std::function<bool(const Interruptions&, pid_t)> moment;
    };
    const Case cases[] = {
        {"headless, writing its outputs",
         kPlayer + " --display none --keys enter@wait+600 --wav a.wav --vgm a.vgm --trace a.jsonl",
         [](const Interruptions& test, pid_t) { return anyNameHas(test.outputs(), "a.wav.tmp."); }},
        {"render, while ffmpeg encodes",
         kAuthor + " render " + kArt + " --open none --reveal none --close none --keys enter@wait+2 --video v.mp4",
         [](const Interruptions&, pid_t session) { return sessionRuns(session, "ffmpeg"); }},
        {"render, writing its frames",
         kAuthor + " render " + kArt + " --keys enter@wait+600 --frames frames",
         [](const Interruptions& test, pid_t) { return anyNameHas(test.outputs(), ".frames.staged."); }},
        {"play, while the player plays",
         kAuthor + " play " + kArt + " --display none --keys enter@wait+600",
         [](const Interruptions&, pid_t session) { return sessionRuns(session, "textshow"); }},
        {"a gallery, while its workers make presentations", gallery,
         [](const Interruptions&, pid_t session) { return workersRun(session); }},
    };
    for (const Case& test : cases) {
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(test.name) + ", " + strsignal(signalNumber));
            fs::remove_all(outputs());
            fs::remove_all(temporaries());
            fs::create_directories(outputs());
            fs::create_directories(temporaries());
            std::ofstream(outputs() / "earlier.txt") << "an earlier good output";
            const std::set<std::string> before = namesIn(outputs());

            const pid_t child = start(test.command);
            ASSERT_GT(child, 0);
            ASSERT_TRUE(waitFor([&] { return test.moment(*this, child); }, 20s)) << "the moment never came";
            kill(child, signalNumber);
            EXPECT_EQ(finish(child, 10s), 128 + signalNumber);
            EXPECT_TRUE(waitFor([&] { return !sessionRuns(child); }, 5s)) << "a process of the run is left";
            EXPECT_EQ(namesIn(outputs()), before);
            EXPECT_EQ(namesIn(temporaries()), std::set<std::string>{});
        }
    }
}

// A SIGKILL cannot be cleaned up after, but the player play started ends
// with the tool, and the temporary folder it left is cleared by the next run.
TEST_F(Interruptions, AKilledToolLeavesNoChildAndALaterRunClearsItsFolder) {
    fs::create_directories(outputs());
    fs::create_directories(temporaries());
    const pid_t child = start(kAuthor + " play " + kArt + " --display none --keys enter@wait+600");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitFor([&] { return sessionRuns(child, "textshow"); }, 20s));
    kill(child, SIGKILL);
    finish(child, 10s);
    EXPECT_TRUE(waitFor([&] { return !sessionRuns(child); }, 5s)) << "the player outlived the tool";
    EXPECT_EQ(namesIn(temporaries()).size(), 1u);

    const pid_t later = start(kAuthor + " play " + kArt + " --display none --keys enter@wait+0.1");
    EXPECT_EQ(finish(later, 20s), 0);
    EXPECT_EQ(namesIn(temporaries()), std::set<std::string>{});
}

}  // namespace
