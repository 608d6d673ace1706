// The progress line of a headless run (render's, the player's and play's,
// which is the player's as its child): redrawn in place on a terminal (a
// pseudo-terminal here), never on a pipe, and never with --quiet; on a
// terminal the run ends with one line of what it wrote, with sizes and the
// run's length. render ends with that line on a pipe too; the player says
// only which files it wrote there, as the scripts that read it expect. And
// web --gallery's line, which counts its presentations.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "support/page_template.h"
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

// Where the line that says what was written begins; the progress line was
// taken off just before it.
std::size_t writtenAfterTheLineIsTakenOff(const std::string& output, const std::string& writtenLine) {
    const std::size_t written = output.find(writtenLine);
    EXPECT_NE(written, std::string::npos) << output;
    EXPECT_EQ(output.rfind("\r\x1b[K", written), written - 4) << output;
    return written;
}

TEST_P(HeadlessProgress, IsRedrawnInPlaceOnATerminal) {
    const TerminalRun run = runOnTerminal(command);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::size_t first = run.output.find(GetParam().progress);
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" s emulated, ", first), std::string::npos) << run.output;
    const std::size_t written = writtenAfterTheLineIsTakenOff(run.output, GetParam().written);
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

// A gallery counts its presentations made, with the time left once one is.
class GalleryProgress : public testing_support::TempFolderTest {
protected:
    GalleryProgress() : TempFolderTest("gallery_progress.") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        testing_support::writeStandInPageTemplate(folder, {0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00});
        web = author() + " web --gallery --no-downloads --jobs 2 --template " + (folder / "template").string() +
              " -o " + (folder / "gallery").string();
        for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
            std::ofstream(folder / name) << name << "\r\n";
            web += " " + (folder / name).string();
        }
    }
    std::string web;
};

constexpr const char* kGalleryProgress = "\rtextshow-author: making the gallery: ";
constexpr const char* kAuthorWrote = "textshow-author: wrote ";

TEST_F(GalleryProgress, CountsThePresentationsOnATerminal) {
    const TerminalRun run = runOnTerminal(web);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::size_t first = run.output.find(kGalleryProgress);
    ASSERT_NE(first, std::string::npos) << run.output;
    // Drawn at once, before any is made.
    const std::string opening = std::string(kGalleryProgress) + "0 of 3 presentations\x1b[K";
    EXPECT_EQ(run.output.compare(first, opening.size(), opening), 0) << run.output;
    const std::size_t written = writtenAfterTheLineIsTakenOff(run.output, kAuthorWrote);
    EXPECT_NE(run.output.find("a gallery of 3 presentations\r\n", written), std::string::npos) << run.output;
}

TEST_F(GalleryProgress, IsNotShownOnAPipeNorWithQuiet) {
    const testing_support::CommandResult piped = testing_support::runCommand(web);
    const TerminalRun quiet = runOnTerminal(web + " --quiet");
    for (const std::string& output : {piped.output, quiet.output}) {
        EXPECT_EQ(output.find("making the gallery"), std::string::npos) << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
        EXPECT_NE(output.find(kAuthorWrote), std::string::npos) << output;
    }
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(quiet.exitCode, 0);
}

}  // namespace
