// Outputs respect what is at their path: the player's WAV written to a
// regular file, a device, a FIFO with a reader, a link, its own standard
// output; what each leaves at the path, and the exit code.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testing_support::readBytes;

const std::string kPlayer = TEXTSHOW_EXECUTABLE;
const std::string kRun = kPlayer + " --display none --keys enter@wait+0.2 --wav ";

class OutputDestinations : public testing_support::TempFolderTest {
protected:
    OutputDestinations() : TempFolderTest("textshow-destinations-") {}
    std::string path(const std::string& name) const { return (folder / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
};

bool isStreamedHeaderOf(const std::vector<uint8_t>& streamed, const std::vector<uint8_t>& whole) {
    if (streamed.size() != whole.size() || streamed.size() < 44) {
        return false;
    }
    std::vector<uint8_t> expected = whole;
    for (const std::size_t at : {4u, 40u}) {
        expected[at] = expected[at + 1] = expected[at + 2] = expected[at + 3] = 0xFF;
    }
    return streamed == expected;
}

TEST_F(OutputDestinations, EachIsWrittenForWhatItIs) {
    const testing_support::CommandResult reference = testing_support::runCommand(kRun + path("reference.wav"));
    ASSERT_EQ(reference.exitCode, 0) << reference.output;
    const std::vector<uint8_t> wav = readBytes(path("reference.wav"));
    ASSERT_GT(wav.size(), 44u);

    // A regular file is replaced whole.
    write("earlier.wav", "an earlier recording");
    ASSERT_EQ(testing_support::runCommand(kRun + path("earlier.wav")).exitCode, 0);
    EXPECT_EQ(readBytes(path("earlier.wav")), wav);

    // A link is followed: the file it names is replaced, the link stays.
    write("target.wav", "old");
    fs::create_symlink("target.wav", path("link.wav"));
    ASSERT_EQ(testing_support::runCommand(kRun + path("link.wav")).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(path("link.wav")));
    EXPECT_EQ(readBytes(path("target.wav")), wav);

    // Standard output redirected to a file: written through it, the header
    // filled in, since the file starts where the output does.
    const testing_support::CommandResult toStdout =
        testing_support::runCommand("(" + kRun + "/dev/stdout >" + path("stdout.wav") + " 2>/dev/null)");
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.output;
    EXPECT_EQ(readBytes(path("stdout.wav")), wav);
    const testing_support::CommandResult dash =
        testing_support::runCommand("(" + kRun + "- >" + path("dash.wav") + " 2>/dev/null)");
    EXPECT_EQ(dash.exitCode, 0) << dash.output;
    EXPECT_EQ(readBytes(path("dash.wav")), wav);

    // A FIFO with a reader waiting: the reader gets it all, with a streamed
    // header, and the FIFO stays a FIFO.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    const testing_support::CommandResult piped = testing_support::runCommand(
        "(timeout 20 cat " + path("fifo") + " >" + path("from-fifo.wav") + " & " + kRun + path("fifo") +
        "; status=$?; wait; exit $status)");
    EXPECT_EQ(piped.exitCode, 0) << piped.output;
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    EXPECT_TRUE(isStreamedHeaderOf(readBytes(path("from-fifo.wav")), wav));

    // A log whose header must be filled in at the end is refused for a pipe.
    const testing_support::CommandResult vgm = testing_support::runCommand(
        "(timeout 20 cat " + path("fifo") + " >/dev/null & " + kPlayer + " --display none --keys enter@wait+0.2 --vgm " +
        path("fifo") + "; status=$?; wait; exit $status)");
    EXPECT_EQ(vgm.exitCode, 4) << vgm.output;
    EXPECT_NE(vgm.output.find("it needs a file to go back into"), std::string::npos) << vgm.output;

    // A device is written into, never replaced: made here as a copy of
    // /dev/null when the test may make device nodes.
    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        ASSERT_EQ(testing_support::runCommand(kRun + path("null")).exitCode, 0);
        EXPECT_TRUE(fs::is_character_file(path("null")));
    }

    // Nothing else is left in the folder: no temporary file beside any.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    }
}

// A link into a folder where no temporary file can be made is refused, and
// both the link and the file it names stay as they were.
TEST_F(OutputDestinations, ALinkIntoAFolderThatCannotBeWrittenIsRefused) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "run as root, which may write into any folder";
    }
    fs::create_directories(path("locked"));
    write("locked/target.wav", "old");
    fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_symlink("locked/target.wav", path("link.wav"));
    const testing_support::CommandResult refused = testing_support::runCommand(kRun + path("link.wav"));
    fs::permissions(path("locked"), fs::perms::owner_all);
    EXPECT_EQ(refused.exitCode, 4) << refused.output;
    EXPECT_NE(refused.output.find("which it links to"), std::string::npos) << refused.output;
    EXPECT_TRUE(fs::is_symlink(path("link.wav")));
    std::ifstream target(path("locked/target.wav"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "old");
}

// What a run killed outright left beside an output, named by its process,
// is cleared by the next run that writes there; other files stay.
TEST_F(OutputDestinations, ALaterRunClearsWhatAKilledRunLeft) {
    const pid_t gone = fork();
    if (gone == 0) {
        _exit(0);
    }
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string stale = "earlier.wav.tmp." + std::to_string(gone) + ".0";
    write(stale, "half a recording");
    write("frame-000001.png.tmp." + std::to_string(gone) + ".3", "half a frame");
    write("notes.tmp.txt", "a person's");
    write("live.wav.tmp." + std::to_string(getpid()) + ".0", "this process's own");
    ASSERT_EQ(testing_support::runCommand(kRun + path("out.wav")).exitCode, 0);
    EXPECT_EQ(folderContents(), (std::set<std::string>{"live.wav.tmp." + std::to_string(getpid()) + ".0",
                                                        "notes.tmp.txt", "out.wav"}));
}

// A trace is written as every other output: a run refused for another
// output leaves an earlier trace as it was.
TEST_F(OutputDestinations, AnEarlierTraceSurvivesARefusedRun) {
    const std::string trace = path("run.jsonl");
    ASSERT_EQ(testing_support::runCommand(kPlayer + " --display none --keys enter@wait+0.2 --trace " + trace).exitCode, 0);
    const std::vector<uint8_t> earlier = readBytes(trace);
    ASSERT_GT(earlier.size(), 1000u);
    const testing_support::CommandResult refused = testing_support::runCommand(
        kPlayer + " --display none --keys enter@wait+0.2 --trace " + trace + " --wav " + path("missing/x.wav"));
    EXPECT_NE(refused.exitCode, 0) << refused.output;
    EXPECT_EQ(readBytes(trace), earlier);
    EXPECT_EQ(folderContents(), (std::set<std::string>{"run.jsonl"}));
}

}  // namespace
