// The textshow executable's command line: options, refusals and exit codes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_contents.h"
#include "support/run_command.h"

namespace {

using testing_support::CommandResult;

// The arguments are pasted into the command line unquoted, so spaces separate them and a path
// passed in must not hold a space.
CommandResult runTextshow(const std::string& arguments) {
    return testing_support::runCommand(std::string(TEXTSHOW_EXECUTABLE) + " " + arguments);
}

// Gives each test a folder named after it, so that different tests running side by side do not
// overwrite one another's files. GoogleTest makes a new fixture object for each test and calls
// TearDown even when an ASSERT ended the body early, so the folder goes away after a failure too.
class TextshowCommand : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("textshow-command-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Only joins the name to the folder and creates nothing, which lets a test name a file that
    // must be missing.
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(TextshowCommand, RefusalsExitWithTwoAndSayWhy) {
    // Each stream is a temporary, destroyed at the end of its statement, so its file is flushed
    // and closed before a command reads it. At 38,100 bytes the first file is one byte short of a
    // block; the second is exactly a block long.
    std::ofstream(path("short.bin"), std::ios::binary) << std::string(38100, 'x');
    std::ofstream(path("block.bin"), std::ios::binary) << std::string(38101, 'x');
    std::ofstream(path("art.ans"), std::ios::binary) << "\x1b[1;31mart\x1b[0m\r\n";
    std::filesystem::create_directories(path("folder"));
    struct Case {
        std::string arguments;
        std::string message;
    };
    // A bare path gets advice that depends on the file's size: block.bin, at 38,101 bytes, is
    // pointed to --block, while short.bin, one byte smaller, is pointed to the author tool like
    // the art file.
    const Case cases[] = {
        {"--display none --block " + path("short.bin"),
         "38100 bytes; a presentation block is 38101 bytes, or more with an extension"},
        {"--display none --block " + path("missing.bin"),
         "cannot read \"" + path("missing.bin") + "\": No such file or directory"},
        {"--display none --block " + path("folder"), "it is a folder, not a file"},
        // No input is read past the largest it may be.
        {"--display none --block /dev/zero", "is larger than the 10,548,414 bytes an extended presentation block may be"},
        {"--display none --keys entr@1", "unknown key \"entr\""},
        {"--display none --screenshot shot.png@soon", "screenshot"},
        {"--display sideways", "unknown display"},
        {"--frobnicate", "unknown option --frobnicate\n"},
        // A mistyped option is named, with the one meant; its value is not.
        {"--dispaly none", "unknown option --dispaly (did you mean --display?)"},
        {"--display none --scrrenshot=a.png", "unknown option --scrrenshot (did you mean --screenshot?)"},
        {"--display none --mtue", "(did you mean --mute?)"},
        // A file given as it stands is most likely something to look at.
        {path("art.ans"), "to play the art in \"" + path("art.ans") + "\", run: textshow-author play " +
                              path("art.ans")},
        {"--display none " + path("short.bin") + " --keys enter@1", "textshow-author play"},
        {"--keys enter@1 stray", "unexpected argument \"stray\""},
        {path("block.bin"), "is the size of a presentation block: play it with --block " + path("block.bin")},
        {"--display none --trace", "--trace: 1 required FILE missing"},
        {"--display=none --opl=opl3", "unknown OPL emulator \"opl3\""},
        {"--scale 0", "--scale: takes a whole number"},
    };
    // EXPECT rather than ASSERT, so one wrong refusal does not hide the cases after it; the
    // arguments are printed to tell which case failed.
    for (const Case& c : cases) {
        const CommandResult result = runTextshow(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n" << result.output;
    }
}

// Without a display server and with no terminal on standard input and
// output, there is nothing to play on: each choice says so, and how to run.
TEST_F(TextshowCommand, WithNowhereToPlayItSaysWhatToDo) {
    struct Case {
        std::string arguments;
        std::string message;
    };
    // The first case names no display at all, so it checks the advice given when the player has to
    // choose for itself.
    const Case cases[] = {
        {"", "--display none"},
        {"--display window", "cannot open a window"},
        {"--display terminal", "needs standard input and output to be a terminal"},
    };
    for (const Case& c : cases) {
        // The command is built here rather than by runTextshow because the environment changes
        // must come before the executable's name. Removing both display variables leaves no X or
        // Wayland server to find, and input from /dev/null is not a terminal, so the result does
        // not depend on where the tests are run.
        const CommandResult result = testing_support::runCommand(
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + std::string(TEXTSHOW_EXECUTABLE) + " " +
            c.arguments + " </dev/null");
        EXPECT_EQ(result.exitCode, 2) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n" << result.output;
    }
}

TEST_F(TextshowCommand, HelpListsTheOptions) {
    const CommandResult result = runTextshow("--help");
    EXPECT_EQ(result.exitCode, 0);
    // The last entry is not an option but the heading under which the exit codes are explained.
    for (const char* option : {"--display", "--block", "--keys", "--screenshot", "--frames", "--trace", "--version",
                               "Exit status"}) {
        EXPECT_NE(result.output.find(option), std::string::npos) << option;
    }
}

TEST_F(TextshowCommand, VersionIsOneLine) {
    const CommandResult result = runTextshow("--version");
    EXPECT_EQ(result.exitCode, 0);
    // The whole output is compared, so an extra line or a missing newline fails. TEXTSHOW_VERSION
    // has to be a string literal for the three pieces to join at compile time.
    EXPECT_EQ(result.output, "textshow " TEXTSHOW_VERSION "\n");
}

// Options as people type them: with the value after "=", and repeated.
TEST_F(TextshowCommand, ValuesAfterAnEqualsSignAndRepeatedScreenshots) {
    // Both spellings of --screenshot appear in one run with different files, so a second value
    // that replaced the first would leave a.png unwritten.
    const CommandResult result = runTextshow("--display=none --keys=enter@wait+0.5 --screenshot=" + path("a.png") +
                                             "@1 --screenshot " + path("b.png") + "@2");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(std::filesystem::exists(path("a.png")));
    EXPECT_TRUE(std::filesystem::exists(path("b.png")));
}

TEST_F(TextshowCommand, HeadlessRunWritesScreenshotAndTraceAndExitsZero) {
    const CommandResult result = runTextshow("--display none --keys enter@wait+1 --screenshot " + path("end.png") +
                                             " --trace " + path("trace.jsonl"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(std::filesystem::exists(path("end.png")));
    std::ifstream trace(path("trace.jsonl"));
    std::string line;
    std::string last;
    int lines = 0;
    // Leaves the final event in `last`. A trace that could not be opened gives no lines, and the
    // count below then fails.
    while (std::getline(trace, line)) {
        last = line;
        ++lines;
    }
    EXPECT_GT(lines, 100);
    // The exit event must be the very last one, and its code must agree with the process's exit
    // code checked above.
    EXPECT_NE(last.find("\"ev\":\"exit\",\"code\":0"), std::string::npos) << last;
}

using testing_support::readText;

TEST_F(TextshowCommand, TwoRunsWithTheSameInputsGiveIdenticalTracesAndAudio) {
    for (const char* run : {"a", "b"}) {
        const CommandResult result = runTextshow("--display none --keys enter@wait+0.5 --trace " + path(std::string(run) + ".jsonl") +
                                                 " --wav " + path(std::string(run) + ".wav") + " --vgm " +
                                                 path(std::string(run) + ".vgm"));
        // The comparisons below need the files of both runs, so a failed run ends the test here.
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    const std::string trace = readText(path("a.jsonl"));
    // The minimum sizes here and for the audio keep two empty or cut-short files from passing as
    // identical.
    EXPECT_GT(trace.size(), 10'000u);
    EXPECT_NE(trace.find("\"ev\":\"int\",\"n\":128"), std::string::npos) << "the song was not started";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full, as EXPECT_EQ
    // would.
    EXPECT_TRUE(trace == readText(path("b.jsonl")));
    const std::string audio = readText(path("a.wav"));
    EXPECT_GT(audio.size(), 1'000'000u);
    EXPECT_TRUE(audio == readText(path("b.wav")));
    EXPECT_TRUE(readText(path("a.vgm")) == readText(path("b.vgm")));
    // The audio lasts as long as the run: up to the exit's emulated time.
    const std::size_t exitAt = trace.rfind("{\"t_ns\":");
    // The last event's time follows the 8 characters of {"t_ns": and stoull stops at the first
    // character that is not a digit.
    const uint64_t endNs = std::stoull(trace.substr(exitAt + 8));
    // Nanoseconds become frames at 49,716 a second, rounded up: 1,000,000,000 ns gives 49,716
    // frames and one nanosecond more gives 49,717. The product fits 64 bits for runs of up to
    // about 103 hours.
    const uint64_t expectedFrames = (endNs * 49716 + 999'999'999) / 1'000'000'000;
    // The 44 bytes are the WAV header, and a frame takes 4 bytes.
    EXPECT_EQ((audio.size() - 44) / 4, expectedFrames);
}

// A song may point the driver anywhere in the program's data segment, the
// player's own state included: what it finds there must not depend on where
// the host loaded the program.
TEST_F(TextshowCommand, ASongReadingThePlayersStateStillPlaysTheSameEveryRun) {
    std::string block = readText(TEXTSHOW_BUILTIN_BLOCK_BIN);
    ASSERT_EQ(block.size(), 38101u);
    // Where the song starts in the block, 30,000 bytes before its end.
    const std::size_t area = 8101;
    std::string song(64, '\0');
    song.replace(0, 4, "CTMF");
    song[4] = 1;
    song[5] = 1;
    // Instruments at the start of the state (DS:0x9500), 200 of them, so
    // the records run through all of it.
    const uint16_t instruments = static_cast<uint16_t>(0x9500 - area);
    // The offset counts from the song's start: 0x9500 is 38,144, less 8,101 is 30,043, or 0x755B,
    // stored low byte first as 5B 75. That lies 43 bytes past the block's end.
    song[6] = static_cast<char>(instruments & 0xFF);
    song[7] = static_cast<char>(instruments >> 8);
    // The music's offset in the song, which must match the position where the music is put in
    // below.
    song[8] = 40;
    song[12] = 96;
    song[36] = static_cast<char>(200);
    // Every program in turn, a note each.
    std::string music;
    for (int program = 0; program < 128; ++program) {
        // Eleven bytes per program: a program change, a note on, then after a delay of 2 the same
        // note at velocity zero, which ends it. A list of characters is used because a string
        // literal would stop at the first zero byte.
        music += std::string{'\x00', '\xC0', static_cast<char>(program), '\x00', '\x90', '\x3C', '\x7F', '\x02',
                             '\x90', '\x3C', '\x00'};
    }
    music += std::string{'\x00', '\xFF', '\x2F', '\x00'};
    // Only 24 bytes follow offset 40, so the replacement also lengthens the song, to 40 + 1,412 =
    // 1,452 bytes.
    song.replace(40, music.size(), music);
    // Replaces as many bytes as it puts in, so the block keeps its 38,101 bytes and is still read
    // as a standard block.
    block.replace(area, song.size(), song);
    std::ofstream(path("state.blk"), std::ios::binary) << block;
    for (const char* run : {"a", "b"}) {
        const CommandResult result = runTextshow("--display none --keys enter@wait+0.5 --block " + path("state.blk") +
                                                 " --vgm " + path(std::string(run) + ".vgm"));
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    EXPECT_TRUE(readText(path("a.vgm")) == readText(path("b.vgm")));
}

TEST_F(TextshowCommand, ABlockFileOfTheRightSizeIsPlayed) {
    {
        // The inner scope closes the stream, so the whole file is on disk before the player opens
        // it.
        std::ofstream block(path("zero.bin"), std::ios::binary);
        block << std::string(38101, '\0');
    }
    const CommandResult result = runTextshow("--display none --keys enter@wait+0.5 --block " + path("zero.bin"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(TextshowCommand, AnUnwritableScreenshotIsReported) {
    const CommandResult result =
        runTextshow("--display none --keys enter@wait+0.5 --screenshot " + path("no/such/folder/shot.png"));
    // Exit code 4 tells an output that could not be written from a refused command line, which
    // exits with 2.
    EXPECT_EQ(result.exitCode, 4) << result.output;
    EXPECT_NE(result.output.find("shot.png"), std::string::npos) << result.output;
}

// What follows a block file's block is its extension; bytes there that are
// none are set aside with a word, and the block plays as a standard block.
TEST_F(TextshowCommand, ABlockFileWhoseExtensionDoesNotReadPlaysAsAStandardBlock) {
    // The four extra bytes make the file 38,105 bytes long: enough for a whole block, but too few
    // for an extension's header.
    std::ofstream(path("long.bin"), std::ios::binary) << testing_support::readText(TEXTSHOW_BUILTIN_BLOCK_BIN) << "junk";
    const CommandResult result = runTextshow("--display none --keys enter@wait+0.5 --block " + path("long.bin"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("\"" + path("long.bin") +
                                 "\": the extension ends before its header or its length says; it plays as a "
                                 "standard block"),
              std::string::npos)
        << result.output;
}

}  // namespace
