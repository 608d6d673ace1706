// Every option that reads a file refuses what is not one it can take, read
// no further than the largest input it takes: a folder, a device that never
// ends, a sparse file of gigabytes and a FIFO fed for ever. Each child's
// peak memory is measured by the kernel (getrusage of the child).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kPlayer = TEXTSHOW_EXECUTABLE;
const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;

// The bound the programs are held to: every cap is 16 MiB or less. Under
// AddressSanitizer a program is several times its size (shadow memory,
// red zones around each block), so there it is not measured.
constexpr long kMostPeakKiB = 64 * 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct ChildRun {
    int exitCode = -1;
    long peakKiB = 0;
    std::string output;
};

// Runs `command` under sh with its output in `log`, a timeout keeping a
// reader that would never stop from hanging the test.
ChildRun runMeasured(const std::string& command, const fs::path& log) {
    ChildRun run;
    const pid_t child = fork();
    if (child == 0) {
        const std::string line = "exec timeout 20 " + command + " >" + log.string() + " 2>&1 </dev/null";
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKiB = usage.ru_maxrss;
    }
    std::ifstream file(log);
    run.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}

class BoundedReads : public testing_support::TempFolderTest {
protected:
    BoundedReads() : TempFolderTest("textshow-bounded-") {}
    std::string path(const std::string& name) const { return (folder / name).string(); }
};

TEST_F(BoundedReads, EveryInputOptionRefusesWhatNeverEnds) {
    const std::string screen = TEXTSHOW_ART_FIXTURES_DIR "/endoom.bin";
    fs::create_directories(path("folder"));
    {
        std::ofstream sparse(path("sparse"), std::ios::binary);
    }
    fs::resize_file(path("sparse"), 2ull << 30);
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    // A writer that never stops, for as long as the test runs.
    const pid_t writer = fork();
    if (writer == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", ("while :; do cat /dev/zero >" + path("fifo") + "; done").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(writer, 0);

    // Each option with X where the file goes.
    const std::vector<std::string> commands = {
        kPlayer + " --display none --block X",
        kAuthor + " build --screen X -o " + path("out"),
        kAuthor + " build --screen " + screen + " --font X -o " + path("out"),
        kAuthor + " build --screen " + screen + " --song X -o " + path("out"),
        kAuthor + " build --screen " + screen + " --template X -o " + path("out"),
        kAuthor + " midi2cmf X -o " + path("out.cmf"),
        kAuthor + " info X",
        kAuthor + " extract X -d " + path("extracted"),
    };
    for (const char* input : {"folder", "/dev/zero", "sparse", "fifo"}) {
        const std::string file = input[0] == '/' ? input : path(input);
        for (std::string command : commands) {
            command.replace(command.find('X'), 1, file);
            SCOPED_TRACE(command);
            const ChildRun run = runMeasured(command, folder / "log");
            EXPECT_NE(run.exitCode, 0) << run.output;
            EXPECT_NE(run.exitCode, 124) << "still reading after 20 s";
            EXPECT_NE(run.output.find(file), std::string::npos) << "the message names the file: " << run.output;
            if (!kSanitized) {
                EXPECT_LT(run.peakKiB, kMostPeakKiB);
            }
            EXPECT_FALSE(fs::exists(path("out")));
        }
    }
    // The writer's whole group: the shell and the cat it runs.
    kill(-writer, SIGKILL);
    waitpid(writer, nullptr, 0);
}

}  // namespace
