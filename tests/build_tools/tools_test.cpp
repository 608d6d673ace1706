// Runs the built tools as the build does, to check what only a whole run
// shows: exit statuses, messages, and that a failed run leaves no output.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "build_tools/generator_main.h"
#include "common/atomic_file.h"
#include "common/file_reading.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

using testing_support::runCommand;

// The single quotes keep the shell from splitting a path at spaces or expanding characters in it.
// The text must hold no single quote of its own, which would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Gives each test an empty directory named after the test, so tests do not see each other's files.
// The helpers take bare file names and resolve them there through path().
class ToolsTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        directory_ = fs::path(testing::TempDir()) / (std::string("assets_tools_") + info->name());
        // A run that ended before TearDown may have left files here, and they would upset the
        // check of the directory's entries. Removing a directory that does not exist is no error.
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    std::string path(std::string_view name) const { return (directory_ / name).string(); }

    // An ASSERT returns only from this helper and not from the test that called it, so after a
    // failed write the test still goes on.
    void writeFile(std::string_view name, const std::vector<uint8_t>& bytes) const {
        std::string error;
        ASSERT_TRUE(common::writeFileAtomically(path(name), bytes, error)) << error;
    }

    // It returns a value, which rules out ASSERT here. A failed read is recorded and the test
    // continues, so callers check sizes before they index into the bytes.
    std::vector<uint8_t> readFile(std::string_view name) const {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(common::readFileUpTo(path(name), build_tools::kMostInputBytes, "an asset", bytes, error)) << error;
        return bytes;
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory_)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no fixed order, so the names are sorted to compare with a fixed
        // list.
        std::ranges::sort(names);
        return names;
    }

    fs::path directory_;
};

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Run with no arguments at all, each tool must exit with 2 and print its usage.
TEST_F(ToolsTest, EachToolRefusesAMissingArgumentWithItsUsage) {
    for (const char* tool : {MAKE_SCREEN, PSF_TO_FONT, MAKE_BLOCK, BYTES_TO_SOURCE}) {
        const auto result = runCommand(quoted(tool));
        EXPECT_EQ(result.exitCode, 2) << tool;
        EXPECT_NE(result.output.find("usage: "), std::string::npos) << tool << ": " << result.output;
    }
}

// The tool is kept beside this struct and not in it. The arguments are a string because they hold
// paths known only at run time.
struct FailedRunCase {
    std::string_view name;
    std::string arguments;  // After the tool; names are in the test's directory.
    std::string_view expectedMessage;
};

TEST_F(ToolsTest, AFailedRunLeavesAnyEarlierOutputAlone) {
    writeFile("short.txt", bytesOf("[legend]\na 07\n[text]\n[colours]\n"));
    std::vector<uint8_t> halfFont;
    std::string error;
    ASSERT_TRUE(common::readFileUpTo(TEXTSHOW_CONSOLE_FONT, build_tools::kMostInputBytes, "an asset", halfFont, error)) << error;
    // Half of a real compressed font still begins correctly, so the failure comes from the data
    // ending early and not from an unknown kind of file.
    halfFont.resize(halfFont.size() / 2);
    writeFile("half.psf.gz", halfFont);
    // A screen of the right size, 4000 bytes, so that the block tool's complaint is about the song
    // or the options.
    writeFile("screen.bin", std::vector<uint8_t>(4000, 0x07));
    // One byte more than the 30000 that the pipeline test has accepted.
    writeFile("long.cmf", std::vector<uint8_t>(30001, 0x01));
    writeFile("empty.bin", {});

    const std::string out = quoted(path("out"));
    const struct {
        const char* tool;
        FailedRunCase testCase;
    } kCases[] = {
        {MAKE_SCREEN,
         {"a screen source with no rows", quoted(path("short.txt")) + " -o " + out,
          "short.txt: line 4, column 1: the [text] section has 0 rows"}},
        {MAKE_SCREEN, {"a missing screen source", quoted(path("missing.txt")) + " -o " + out, "cannot read"}},
        {PSF_TO_FONT, {"a truncated font", quoted(path("half.psf.gz")) + " -o " + out, "cannot decompress"}},
        {MAKE_BLOCK,
         {"a song too long",
          "--screen " + quoted(path("screen.bin")) + " --options 4,2,2,0,0 --song " + quoted(path("long.cmf")) +
              " -o " + out,
          "the song has 30001 bytes"}},
        {MAKE_BLOCK,
         {"four options", "--screen " + quoted(path("screen.bin")) + " --options 4,2,2,0 -o " + out,
          "options: expected 5 numbers, got 4"}},
        {BYTES_TO_SOURCE,
         {"an empty input", quoted(path("empty.bin")) + " --symbol a --namespace b -o " + out, "the input is empty"}},
    };
    for (const auto& [tool, testCase] : kCases) {
        // Written anew for each case, so that every run has an earlier output to lose and no case
        // depends on the one before.
        writeFile("out", bytesOf("earlier output"));
        const auto result = runCommand(quoted(tool) + " " + testCase.arguments);
        // Any status but 0 will do here; the message below tells whether the run failed for the
        // expected reason.
        EXPECT_NE(result.exitCode, 0) << testCase.name;
        EXPECT_NE(result.output.find(testCase.expectedMessage), std::string::npos)
            << testCase.name << ": " << result.output;
        EXPECT_EQ(readFile("out"), bytesOf("earlier output")) << testCase.name;
    }
    // No temporary file is left behind either.
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"empty.bin", "half.psf.gz", "long.cmf", "out", "screen.bin", "short.txt"}));
}

// Each command reads what earlier ones wrote, so their order matters: the screen and the font come
// first, then the block made of them and the song, then the source made from the block.
TEST_F(ToolsTest, ThePipelineTurnsTheTitleScreenIntoABlockSource) {
    const std::string screen = quoted(path("screen.bin"));
    const std::string font = quoted(path("font.bin"));
    const std::string song = quoted(path("song.cmf"));
    const std::string block = quoted(path("block.bin"));
    // The longest song accepted, filled with one value that can be counted again in the block.
    writeFile("song.cmf", std::vector<uint8_t>(30000, 0xC5));

    const std::vector<std::string> commands = {
        quoted(MAKE_SCREEN) + " " + quoted(TEXTSHOW_TITLE_SCREEN) + " -o " + screen,
        quoted(PSF_TO_FONT) + " " + quoted(TEXTSHOW_CONSOLE_FONT) + " -o " + font,
        quoted(MAKE_BLOCK) + " --screen " + screen + " --options 1,2,3,4,1 --font " + font + " --song " + song +
            " -o " + block,
        quoted(BYTES_TO_SOURCE) + " " + block + " --symbol b --namespace n --const -o " + quoted(path("block.cpp")),
    };
    for (const std::string& command : commands) {
        const auto result = runCommand(command);
        // Later commands need this one's output, so the first failure ends the test.
        ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.output;
    }

    const std::vector<uint8_t> screenBytes = readFile("screen.bin");
    const std::vector<uint8_t> fontBytes = readFile("font.bin");
    const std::vector<uint8_t> blockBytes = readFile("block.bin");
    ASSERT_EQ(screenBytes.size(), 4000U);
    ASSERT_EQ(fontBytes.size(), 4096U);
    // The size is the sum of the parts: 4000 for the screen, 5 for the options, 4096 for the font
    // and 30000 for the song. The three sizes are ASSERTs because the comparisons below step
    // through the block by fixed offsets.
    ASSERT_EQ(blockBytes.size(), 38101U);
    EXPECT_TRUE(std::equal(screenBytes.begin(), screenBytes.end(), blockBytes.begin()));
    // The five options follow the screen, one byte each, in the order given on the command line.
    EXPECT_EQ(std::vector<uint8_t>(blockBytes.begin() + 4000, blockBytes.begin() + 4005),
              (std::vector<uint8_t>{1, 2, 3, 4, 1}));
    EXPECT_TRUE(std::equal(fontBytes.begin(), fontBytes.end(), blockBytes.begin() + 4005));
    // The song starts at 4005 + 4096 = 8101 and runs to the end, so a count of 30000 means every
    // byte there is the song's.
    EXPECT_EQ(std::ranges::count(blockBytes.begin() + 8101, blockBytes.end(), 0xC5), 30000);

    const std::vector<uint8_t> source = readFile("block.cpp");
    const std::string text(source.begin(), source.end());
    // The array's declared length must match the block's size, and --const must have put const
    // before the type.
    EXPECT_NE(text.find("const uint8_t b[38101] = {\n"), std::string::npos);
    EXPECT_NE(text.find("namespace n {"), std::string::npos);
}

}  // namespace
