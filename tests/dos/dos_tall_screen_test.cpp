// The DOS player with a tall screen in DOSBox: the extension its file
// carries is read into conventional memory beside TEXTFM, and the keys
// scroll it to the rows the emulated PC shows for the same keys, at the
// top, in the middle and at the end of the scroll of the largest screen the
// DOS copy takes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/screen_pictures.h"
#include "support/file_contents.h"
#include "support/run_command.h"

namespace {

using namespace std::chrono_literals;
using testing_support::differingCells;
using testing_support::DosboxSession;
using testing_support::Picture;
using testing_support::readPng;
using testing_support::runCommand;

constexpr int kRows = 3000;  // the most the DOS copy takes
constexpr std::size_t kRowBytes = 160;
constexpr std::size_t kBlockSize = 38101;

// Rows that look unlike each other on the screen: the row's number written
// across it in letters (the two machines' BIOS fonts draw the zero and the
// hyphen differently), in colours that change from row to row (no blinking
// ones).
std::vector<uint8_t> tallArt() {
    std::vector<uint8_t> cells;
    for (int row = 0; row < kRows; ++row) {
        std::string text = "row ";
        for (int place = 1000; place > 0; place /= 10) {
            text += static_cast<char>('A' + row / place % 10);
        }
        text += ' ';
        for (int column = 0; column < 80; ++column) {
            cells.push_back(static_cast<uint8_t>(text[static_cast<std::size_t>(column) % text.size()]));
            cells.push_back(static_cast<uint8_t>(((row / 9) % 7 + 1) << 4 | (row % 15 + 1)));
        }
    }
    return cells;
}

// The emulated PC's picture of the art resting with `top` as its top row:
// the standard block showing those 25 rows, long into its wait.
Picture emulatedScreenAt(const std::filesystem::path& folder, const std::vector<uint8_t>& block,
                         const std::vector<uint8_t>& art, int top) {
    std::vector<uint8_t> standard(block.begin(), block.begin() + kBlockSize);
    std::copy(art.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top) * kRowBytes),
              art.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top + 25) * kRowBytes), standard.begin());
    const std::filesystem::path blockPath = folder / ("rows-" + std::to_string(top) + ".block");
    std::ofstream(blockPath, std::ios::binary).write(reinterpret_cast<const char*>(standard.data()),
                                                     static_cast<std::streamsize>(standard.size()));
    const std::filesystem::path png = folder / ("rows-" + std::to_string(top) + ".png");
    const auto run = runCommand(std::string(TEXTSHOW_EXECUTABLE) + " --display none --block " + blockPath.string() +
                                " --keys enter@wait+100 --screenshot " + png.string() + "@30");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Picture picture;
    EXPECT_TRUE(readPng(png, picture)) << png;
    return picture;
}

// Screenshots until one shows the picture; the cells unlike it in the
// closest one otherwise.
std::size_t cellsUnlikeAfterScreenshots(DosboxSession& dosbox, const Picture& wanted) {
    std::size_t fewest = 80 * 25;
    for (int attempt = 0; attempt < 30 && fewest > 0; ++attempt) {
        std::this_thread::sleep_for(1s);
        const std::filesystem::path shot = dosbox.screenshot();
        Picture theirs;
        if (!shot.empty() && readPng(shot, theirs)) {
            fewest = std::min(fewest, differingCells(theirs, wanted, 0).size());
        }
    }
    return fewest;
}

TEST(DosTallScreen, DosboxScrollsToTheEmulatedRowsAtTheTopMiddleAndEnd) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("textshow-dos-tall-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> art = tallArt();
    std::ofstream(folder / "tall.bin", std::ios::binary).write(reinterpret_cast<const char*>(art.data()),
                                                               static_cast<std::streamsize>(art.size()));
    const auto built = runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --target dos --screen " +
                                  (folder / "tall.bin").string() +
                                  " --open none --reveal fadein --close fadeout --prompt-row 0 --self-scroll 0 -o " +
                                  (folder / "SHOW.EXE").string() + " --block-out " + (folder / "tall.block").string());
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const std::vector<uint8_t> block = testing_support::readBytes(folder / "tall.block");
    ASSERT_EQ(block.size(), kBlockSize + 16 + art.size()) << "the extended block holds every row";

    const Picture top = emulatedScreenAt(folder, block, art, 0);
    const Picture middle = emulatedScreenAt(folder, block, art, 100);
    const Picture end = emulatedScreenAt(folder, block, art, kRows - 25);

    DosboxSession dosbox("tall");
    dosbox.preparePresentation(folder / "SHOW.EXE");
    std::string error;
    ASSERT_TRUE(dosbox.start(error)) << error;

    EXPECT_EQ(cellsUnlikeAfterScreenshots(dosbox, top), 0u) << "the top of the piece";
    for (int page = 0; page < 4; ++page) {
        dosbox.pressKeys({"Next"});
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(cellsUnlikeAfterScreenshots(dosbox, middle), 0u) << "four pages down: rows 101 to 125";
    dosbox.pressKeys({"End"});
    EXPECT_EQ(cellsUnlikeAfterScreenshots(dosbox, end), 0u) << "the end: rows 2,976 to 3,000";

    dosbox.pressKeys({"Return"});
    ASSERT_TRUE(dosbox.waitForExit(90s)) << "the presentation did not end\n" << dosbox.log();
    EXPECT_EQ(dosbox.readFromDrive("EXIT.TXT"), "exit 0\r\n");
    if (!HasFailure()) {
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
