// The progress lines of render and of web --gallery: redrawn in place on a
// terminal (a pseudo-terminal here), never on a pipe, and never with
// --quiet; either way the command ends with one line of what it wrote.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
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

class RenderProgress : public testing_support::TempFolderTest {
protected:
    RenderProgress() : TempFolderTest("render_progress.") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        std::ofstream(folder / "art.txt") << "progress\r\n";
        render = std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " render " + (folder / "art.txt").string() +
                 " --open dissolve --reveal fadein --keys enter@wait+3 --wav " + (folder / "song.wav").string();
    }
    std::string render;
};

constexpr const char* kProgress = "\rtextshow-author: rendering: ";
constexpr const char* kWritten = "textshow-author: wrote ";

// Where the line that says what was written begins; the progress line was
// taken off just before it.
std::size_t writtenAfterTheLineIsTakenOff(const std::string& output) {
    const std::size_t written = output.find(kWritten);
    EXPECT_NE(written, std::string::npos) << output;
    EXPECT_EQ(output.rfind("\r\x1b[K", written), written - 4) << output;
    return written;
}

TEST_F(RenderProgress, IsRedrawnInPlaceOnATerminal) {
    const TerminalRun run = runOnTerminal(render);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::size_t first = run.output.find(kProgress);
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" s emulated, ", first), std::string::npos) << run.output;
    const std::size_t written = writtenAfterTheLineIsTakenOff(run.output);
    EXPECT_NE(run.output.find("song.wav (", written), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" s emulated, ", written), std::string::npos) << run.output;
}

// `command` on a pipe, and with --quiet on a terminal: no line of
// `activity`, no escape sequence, and the line of what it wrote.
void expectNoProgressLine(const std::string& command, const std::string& activity) {
    const testing_support::CommandResult piped = testing_support::runCommand(command);
    const TerminalRun quiet = runOnTerminal(command + " --quiet");
    for (const std::string& output : {piped.output, quiet.output}) {
        EXPECT_EQ(output.find(activity), std::string::npos) << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
        EXPECT_NE(output.find(kWritten), std::string::npos) << output;
    }
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(quiet.exitCode, 0);
}

TEST_F(RenderProgress, IsNotShownOnAPipeNorWithQuiet) { expectNoProgressLine(render, "rendering"); }

// A gallery counts its presentations made, with the time left once one is.
class GalleryProgress : public testing_support::TempFolderTest {
protected:
    GalleryProgress() : TempFolderTest("gallery_progress.") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        testing_support::writeStandInPageTemplate(folder, {0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00});
        web = std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " web --gallery --no-downloads --jobs 2 --template " +
              (folder / "template").string() + " -o " + (folder / "gallery").string();
        for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
            std::ofstream(folder / name) << name << "\r\n";
            web += " " + (folder / name).string();
        }
    }
    std::string web;
};

constexpr const char* kGalleryProgress = "\rtextshow-author: making the gallery: ";

TEST_F(GalleryProgress, CountsThePresentationsOnATerminal) {
    const TerminalRun run = runOnTerminal(web);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::size_t first = run.output.find(kGalleryProgress);
    ASSERT_NE(first, std::string::npos) << run.output;
    // Drawn at once, before any is made.
    const std::string opening = std::string(kGalleryProgress) + "0 of 3 presentations\x1b[K";
    EXPECT_EQ(run.output.compare(first, opening.size(), opening), 0) << run.output;
    const std::size_t written = writtenAfterTheLineIsTakenOff(run.output);
    EXPECT_NE(run.output.find("a gallery of 3 presentations\r\n", written), std::string::npos) << run.output;
}

TEST_F(GalleryProgress, IsNotShownOnAPipeNorWithQuiet) { expectNoProgressLine(web, "making the gallery"); }

}  // namespace
