// Screenshots timed from the prompt: FILE@wait is the frame the player shows
// when it first reads the keyboard (where it waits for Enter), the frame a
// web page's poster shows; FILE@wait+SECONDS counts from there, as a key
// script does. And every file as wide as its frame shows: 720, or 640 for
// 8-dot cells.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/png_pixels.h"
#include "frontend/outputs/frame_capture.h"
#include "frontend/outputs/png_writer.h"
#include "support/run_command.h"
#include "support/synthetic_frame.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const std::string kPlayer = TEXTSHOW_EXECUTABLE;
const fs::path kArt = fs::path(TEXTSHOW_ART_FIXTURES_DIR);

class ScreenshotAtWait : public testing_support::TempFolderTest {
protected:
    ScreenshotAtWait() : TempFolderTest("screenshot_at_wait.") {}

    // A web page of `inputs`, with page files of its own (the tool fills
    // in only the head), for its poster.
    fs::path posterOf(const std::string& inputs) const {
        fs::create_directories(folder / "template");
        std::ofstream(folder / "template" / "index.html") << "<head>\n<title>t</title>\n</head>\n";
        std::ofstream(folder / "template" / "textshow.js") << "//";
        std::ofstream(folder / "template" / "textshow.wasm", std::ios::binary) << std::string("\0asm\x01\0\0\0", 8);
        const auto page = testing_support::runCommand(kAuthor + " web " + inputs + " -o " + (folder / "page").string() +
                                                      " --template " + (folder / "template").string());
        EXPECT_EQ(page.exitCode, 0) << page.output;
        return folder / "page" / "poster.png";
    }
};

// The frame outside the prompt's row (the prompt bounces while the player
// waits, and the poster is taken a second into the wait).
std::vector<uint32_t> withoutRow(std::vector<uint32_t> pixels, int promptRow) {
    constexpr std::size_t kWidth = 720;
    constexpr std::size_t kCellHeight = 16;
    if (promptRow > 0 && pixels.size() == kWidth * 400) {
        const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(kWidth * kCellHeight * static_cast<std::size_t>(promptRow - 1));
        pixels.erase(first, first + static_cast<std::ptrdiff_t>(kWidth * kCellHeight));
    }
    return pixels;
}

// Effects of every length: the prompt comes at a different time for each,
// and the shot at "wait" is the poster however long they take, while a
// shot half a second in is not. The screen is still (no blinking cells),
// so the two differ at most in the prompt's row.
TEST_F(ScreenshotAtWait, IsThePostersFrameWhateverTheEffects) {
    const fs::path still = folder / "still.txt";
    std::ofstream(still) << "A still screen\r\n\r\n  of plain text, with nothing blinking\r\n";
    const struct {
        const char* options;
        int promptRow;
    } optionSets[] = {
        {"--open dissolve --reveal fadein --close fold --prompt-row 23", 23},
        {"--open slidedown --reveal rollin --close fadeout", 0},
        {"--open fold --reveal unfold --close whiteflash --prompt-row 1", 1},
    };
    for (const auto& set : optionSets) {
        SCOPED_TRACE(set.options);
        const std::string inputs = "--screen " + still.string() + " " + set.options;
        const std::vector<uint32_t> poster = withoutRow(testing_support::pngPixels(posterOf(inputs)), set.promptRow);
        const fs::path atWait = folder / "wait.png";
        const fs::path early = folder / "early.png";
        const auto played =
            testing_support::runCommand(kAuthor + " play " + inputs + " --display none --keys enter@wait+1 --screenshot " +
                                        atWait.string() + "@wait --screenshot " + early.string() + "@0.5");
        ASSERT_EQ(played.exitCode, 0) << played.output;
        EXPECT_TRUE(withoutRow(testing_support::pngPixels(atWait), set.promptRow) == poster)
            << "the shot at wait is not the poster";
        EXPECT_FALSE(withoutRow(testing_support::pngPixels(early), set.promptRow) == poster)
            << "the presentation was revealed at 0.5 s";

        // render takes the same shots.
        const fs::path rendered = folder / "rendered.png";
        const auto render = testing_support::runCommand(kAuthor + " render " + inputs + " --keys enter@wait+1 --screenshot " +
                                                        rendered.string() + "@WAIT");
        ASSERT_EQ(render.exitCode, 0) << render.output;
        EXPECT_TRUE(testing_support::pngPixels(rendered) == testing_support::pngPixels(atWait))
            << "render's shot at wait is not play's";
        fs::remove_all(folder / "page");
    }
}

// wait+SECONDS is the frame at the first keyboard read (as the trace gives
// it) plus those seconds, during a tall screen's self-scroll (which holds
// the top for 2 s first), where every frame differs from the one before.
TEST_F(ScreenshotAtWait, CountsSecondsFromTheFirstKeyboardRead) {
    const fs::path tall = folder / "tall.txt";
    {
        std::ofstream art(tall);
        for (int row = 1; row <= 120; ++row) {
            art << "row " << row << std::string(static_cast<std::size_t>(row % 70), '#') << "\n";
        }
    }
    const fs::path block = folder / "tall.blk";
    const auto built = testing_support::runCommand(kAuthor + " build --screen " + tall.string() +
                                                   " --self-scroll 20 --block-out " + block.string());
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const std::string player = kPlayer + " --display none --block " + block.string() + " --keys enter@wait+6";
    ASSERT_EQ(testing_support::runCommand(player + " --trace " + (folder / "trace.jsonl").string()).exitCode, 0);
    std::ifstream trace(folder / "trace.jsonl");
    std::string waitNs;
    for (std::string line; std::getline(trace, line);) {
        if (line.find(R"("ev":"in","port":96,)") != std::string::npos) {
            waitNs = line.substr(line.find(':') + 1, line.find(',') - line.find(':') - 1);
            break;
        }
    }
    ASSERT_FALSE(waitNs.empty());
    const uint64_t laterNs = std::stoull(waitNs) + 2'750'000'000;
    char absolute[64];
    std::snprintf(absolute, sizeof absolute, "%llu.%09llu", static_cast<unsigned long long>(laterNs / 1'000'000'000),
                  static_cast<unsigned long long>(laterNs % 1'000'000'000));
    const fs::path fromWait = folder / "from-wait.png";
    const fs::path fromStart = folder / "from-start.png";
    const fs::path atWait = folder / "at-wait.png";
    const auto shots = testing_support::runCommand(player + " --screenshot " + fromWait.string() + "@wait+2.75" +
                                                   " --screenshot " + fromStart.string() + "@" + absolute +
                                                   " --screenshot " + atWait.string() + "@wait");
    ASSERT_EQ(shots.exitCode, 0) << shots.output;
    EXPECT_TRUE(testing_support::pngPixels(fromWait) == testing_support::pngPixels(fromStart));
    EXPECT_FALSE(testing_support::pngPixels(fromWait) == testing_support::pngPixels(atWait))
        << "the screen did not scroll, so the test shows nothing";
}

TEST_F(ScreenshotAtWait, RefusesAWaitTimeOfAnyOtherForm) {
    for (const char* time : {"wait-1", "waiting", "wait+", "wait+soon", "wait+-2"}) {
        SCOPED_TRACE(time);
        const auto result = testing_support::runCommand(kPlayer + " --display none --keys enter@wait+1 --screenshot " +
                                                        (folder / "shot.png").string() + "@" + time);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_NE(result.output.find("screenshot"), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(folder / "shot.png"));
    }
}

class FrameFiles : public testing_support::TempFolderTest {
protected:
    FrameFiles() : TempFolderTest("frame_files.") {}

    // Checks that `png` holds exactly the shown pixels of a synthetic frame
    // `width` wide.
    static void expectShownPixels(const fs::path& png, int width) {
        std::vector<uint32_t> pixels;
        int fileWidth = 0;
        int fileHeight = 0;
        std::string error;
        ASSERT_TRUE(frontend::readPng(png.string(), pixels, fileWidth, fileHeight, error)) << error;
        ASSERT_EQ(fileWidth, width) << png;
        ASSERT_EQ(fileHeight, pc::vga::kFrameHeight) << png;
        int mismatches = 0;
        for (int y = 0; y < fileHeight; ++y) {
            for (int x = 0; x < fileWidth; ++x) {
                const uint32_t pixel = pixels[static_cast<std::size_t>(y * fileWidth + x)];
                if (pixel != testing_support::syntheticColour(x, y) && ++mismatches <= 3) {
                    ADD_FAILURE() << png << " pixel " << x << "," << y << " is " << std::hex << pixel;
                }
            }
        }
    }
};

// A screenshot and --frames files, the second frame unchanged (its file a
// copy of the first), for either width.
TEST_F(FrameFiles, AreAsWideAsTheFrameShows) {
    for (const int width : {pc::vga::kFrameWidth, pc::vga::kEightDotFrameWidth}) {
        SCOPED_TRACE(width);
        const fs::path shot = folder / ("shot-" + std::to_string(width) + ".png");
        const fs::path frames = folder / ("frames-" + std::to_string(width));
        frontend::ScreenshotRequest atTheEnd;
        atTheEnd.path = shot.string();
        frontend::FrameCapture capture({atTheEnd}, frames.string());
        std::string error;
        ASSERT_TRUE(capture.prepare(error)) << error;
        const testing_support::SyntheticFrame picture(width);
        pc::vga::Frame frame = picture.frame();
        capture.onFrame(frame);
        frame.number = 1;
        frame.changed = false;
        capture.onFrame(frame);
        capture.onExit(0, pc::RunResult{});
        EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
        expectShownPixels(shot, width);
        expectShownPixels(frames / "frame-000000.png", width);
        expectShownPixels(frames / "frame-000001.png", width);
    }
}

// A frame marked unchanged in another width than the one before is written
// anew, not copied from the frame before.
TEST_F(FrameFiles, AChangeOfWidthIsWrittenAnew) {
    frontend::FrameCapture capture({}, folder.string());
    std::string error;
    ASSERT_TRUE(capture.prepare(error)) << error;
    const testing_support::SyntheticFrame nineDots(pc::vga::kFrameWidth);
    capture.onFrame(nineDots.frame());
    const testing_support::SyntheticFrame eightDots(pc::vga::kEightDotFrameWidth);
    pc::vga::Frame frame = eightDots.frame();
    frame.number = 1;
    frame.changed = false;
    capture.onFrame(frame);
    EXPECT_TRUE(capture.errors().empty());
    expectShownPixels(folder / "frame-000001.png", pc::vga::kEightDotFrameWidth);
}

}  // namespace
