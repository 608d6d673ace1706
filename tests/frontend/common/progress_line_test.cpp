// The progress line of a headless run (render's, the player's and play's,
// which is the player's as its child): redrawn in place on a terminal (a
// pseudo-terminal here), never on a pipe, and never with --quiet; on a
// terminal the run ends with one line of what it wrote, with sizes and the
// run's length. render ends with that line on a pipe too; the player says
// only which files it wrote there, as the scripts that read it expect.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

struct TerminalRun {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command line with a pseudo-terminal as its standard input,
// output and error, and collects what it wrote there.
TerminalRun runOnTerminal(const std::string& command) {
    TerminalRun run;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) {
        return run;
    }
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(terminal, buffer, sizeof buffer);
        if (count > 0) {
            run.output.append(buffer, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has closed its end
        }
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct HeadlessCommand {
    const char* name;
    // The command line before its output, which is `--wav FILE` for each.
    std::string (*commandFor)(const std::string& art);
    const char* progress;  // how the progress line begins
    const char* written;   // how the closing line begins
    bool lengthOnAPipe;    // whether a pipe's closing line tells sizes and length
};

void PrintTo(const HeadlessCommand& command, std::ostream* stream) { *stream << command.name; }

std::string author() { return TEXTSHOW_AUTHOR_EXECUTABLE; }

const HeadlessCommand kCommands[] = {
    {"render",
     [](const std::string& art) {
         return author() + " render " + art + " --open dissolve --reveal fadein --keys enter@wait+3";
     },
     "\rtextshow-author: rendering: ", "textshow-author: wrote ", true},
    {"player",
     [](const std::string&) { return std::string(TEXTSHOW_EXECUTABLE) + " --display none --keys enter@wait+3"; },
     "\rtextshow: playing: ", "textshow: wrote ", false},
    {"play",
     [](const std::string& art) {
         return author() + " play " + art + " --open dissolve --reveal fadein --display none --keys enter@wait+3";
     },
     "\rtextshow: playing: ", "textshow: wrote ", false},
};

class HeadlessProgress : public testing_support::TempFolderTest,
                         public testing::WithParamInterface<HeadlessCommand> {
protected:
    HeadlessProgress() : TempFolderTest("headless_progress.") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        std::ofstream(folder / "art.txt") << "progress\r\n";
        command = GetParam().commandFor((folder / "art.txt").string()) + " --wav " + (folder / "song.wav").string();
    }
    std::string command;
};

TEST_P(HeadlessProgress, IsRedrawnInPlaceOnATerminal) {
    const TerminalRun run = runOnTerminal(command);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::size_t first = run.output.find(GetParam().progress);
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" s emulated, ", first), std::string::npos) << run.output;
    // Taken off the line before the last line says what was written.
    const std::size_t written = run.output.find(GetParam().written);
    ASSERT_NE(written, std::string::npos) << run.output;
    EXPECT_EQ(run.output.rfind("\r\x1b[K", written), written - 4) << run.output;
    EXPECT_NE(run.output.find("song.wav (", written), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" s emulated, ", written), std::string::npos) << run.output;
}

TEST_P(HeadlessProgress, IsNotShownOnAPipeNorWithQuiet) {
    const testing_support::CommandResult piped = testing_support::runCommand(command);
    const TerminalRun quiet = runOnTerminal(command + " --quiet");
    for (const std::string& output : {piped.output, quiet.output}) {
        EXPECT_EQ(output.find(GetParam().progress + 1), std::string::npos) << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
        EXPECT_NE(output.find(GetParam().written), std::string::npos) << output;
    }
    EXPECT_EQ(piped.output.find(" s emulated") != std::string::npos, GetParam().lengthOnAPipe) << piped.output;
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(quiet.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, HeadlessProgress, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<HeadlessCommand>& tested) { return std::string(tested.param.name); });

}  // namespace
