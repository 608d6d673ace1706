// The DOS player in DOSBox shows art the way its record asks, as the
// emulated PC does: iCE colours (bright backgrounds that never blink), cells
// 8 dots wide (a 640-dot frame), and fonts carried in the extension (8
// lines: 80 x 50; 14 lines: 80 x 28, the last 8 lines below the rows). Each
// piece is one DOSBox session, its frame compared
// with the emulated PC's at two times more than 32 frames apart.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

constexpr std::size_t kColumns = 80;
constexpr std::size_t kStandardCells = 80 * 25;
// A cell past every screen's: what stands for a screenshot not taken.
constexpr int kNoCell = 80 * 50;

// Bright backgrounds (attribute bit 7) beside dark ones, under letters only:
// the two machines' BIOS fonts draw letters alike. Each row names its
// background in a word, so a row shown in the wrong colours or out of place
// does not look like its neighbours.
std::vector<uint8_t> brightBackgroundArt() {
    const std::array<std::string, 8> words = {"black ", "blue ", "green ", "cyan ",
                                              "red ", "magenta ", "brown ", "grey "};
    std::vector<uint8_t> cells;
    for (std::size_t row = 0; row < 25; ++row) {
        const std::string& word = words[row % words.size()];
        for (std::size_t column = 0; column < kColumns; ++column) {
            const bool bright = (column / 10 + row) % 2 == 0;
            const auto background = static_cast<uint8_t>((row % 8) | (bright ? 0x08 : 0x00));
            const auto foreground = static_cast<uint8_t>(15 - (column / 5) % 16);
            cells.push_back(static_cast<uint8_t>(word[column % word.size()]));
            cells.push_back(static_cast<uint8_t>(background << 4 | foreground));
        }
    }
    return cells;
}

// Rows numbered in digits, with box-drawing lines (codes 0xC0-0xDF, whose
// 9th dot repeats the 8th): the font comes with the piece, so every glyph
// may be drawn and compared dot for dot.
std::vector<uint8_t> numberedRows(std::size_t rows) {
    std::vector<uint8_t> cells;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string text = "row " + std::to_string(row + 1) + " \xC4\xC5\xDA\xBF-0 ";
        for (std::size_t column = 0; column < kColumns; ++column) {
            cells.push_back(static_cast<uint8_t>(text[column % text.size()]));
            cells.push_back(static_cast<uint8_t>(((row / 7) % 7 + 1) << 4 | (row % 15 + 1)));
        }
    }
    return cells;
}

// 80 x 50 in 8-line cells: the display's 50 rows are the whole piece.
std::vector<uint8_t> fiftyRows() { return numberedRows(50); }

// 14-line cells make 28 rows of 392 lines; the rows past them, in text
// memory for the scroll, must not show in the 8 lines below.
std::vector<uint8_t> fortyRows() { return numberedRows(40); }

struct ArtPiece {
    std::string name;
    std::vector<uint8_t> (*madeCells)();  // the screen, or nullptr for `screenFile`
    std::string screenFile;
    std::string buildArguments;
    uint32_t frameWidth;
    uint32_t cellHeight;
    // Whether attribute bit 7 is a bright background: the emulated frames
    // 32 frames apart must then be alike.
    bool iceColours;
    // Characters drawn in the BIOS font, where DOSBox's font is not the
    // emulated PC's; none where the piece brings its font.
    std::string biosFontCharacters;
};

void PrintTo(const ArtPiece& piece, std::ostream* out) { *out << piece.name; }

class DosArtDisplay : public ::testing::TestWithParam<ArtPiece> {};

// The emulated PC's frames long into the wait, 32 frames (0.457 s) apart,
// where a blinking attribute shows one way and then the other.
std::array<Picture, 2> emulatedFrames(const std::filesystem::path& folder, const std::filesystem::path& block) {
    const std::array<std::string, 2> times = {"30", "30.457"};
    std::string screenshots;
    for (const std::string& time : times) {
        screenshots += " --screenshot " + (folder / ("wait-" + time + ".png")).string() + "@" + time;
    }
    const auto run = runCommand(std::string(TEXTSHOW_EXECUTABLE) + " --display none --block " + block.string() +
                                " --keys enter@wait+100" + screenshots);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::array<Picture, 2> frames;
    for (std::size_t phase = 0; phase < times.size(); ++phase) {
        EXPECT_TRUE(readPng(folder / ("wait-" + times[phase] + ".png"), frames[phase])) << times[phase];
    }
    return frames;
}

// The first cells of a list, as column,row from 1.
std::string cellList(const std::vector<int>& cells) {
    constexpr std::size_t kShown = 40;
    std::string shown;
    for (std::size_t i = 0; i < std::min(cells.size(), kShown); ++i) {
        shown += " " + std::to_string(cells[i] % 80 + 1) + "," + std::to_string(cells[i] / 80 + 1);
    }
    return shown + (cells.size() > kShown ? " and " + std::to_string(cells.size() - kShown) + " more" : "");
}

TEST_P(DosArtDisplay, DosboxShowsTheEmulatedFrameAtTwoTimes) {
    const ArtPiece& piece = GetParam();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("textshow-dos-art-" + piece.name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::path screen = piece.screenFile;
    std::vector<uint8_t> cells;
    if (piece.madeCells != nullptr) {
        cells = piece.madeCells();
        screen = folder / (piece.name + ".bin");
        std::ofstream(screen, std::ios::binary).write(reinterpret_cast<const char*>(cells.data()),
                                                      static_cast<std::streamsize>(cells.size()));
    }
    const std::filesystem::path block = folder / "art.block";
    const auto built = runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --target dos --screen " +
                                  screen.string() + " " + piece.buildArguments + " --prompt-row 0 --self-scroll 0 -o " +
                                  (folder / "SHOW.EXE").string() + " --block-out " + block.string());
    ASSERT_EQ(built.exitCode, 0) << built.output;
    if (cells.empty()) {
        cells = testing_support::readBytes(block);
        cells.resize(kStandardCells * 2);
    }

    const std::array<Picture, 2> ours = emulatedFrames(folder, block);
    ASSERT_EQ(ours[0].width, piece.frameWidth);
    ASSERT_EQ(ours[0].height, 400u);
    if (piece.iceColours) {
        EXPECT_TRUE(differingCells(ours[0], ours[1], 0, piece.cellHeight).empty())
            << "the emulated PC's bright backgrounds blink";
    }

    DosboxSession dosbox("art-" + piece.name);
    dosbox.preparePresentation(folder / "SHOW.EXE");
    std::string error;
    ASSERT_TRUE(dosbox.start(error)) << error;

    const auto explained = [&](const std::vector<int>& differing) {
        return std::all_of(differing.begin(), differing.end(), [&](int cell) {
            const auto at = static_cast<std::size_t>(cell) * 2;
            return at < cells.size() && piece.biosFontCharacters.find(static_cast<char>(cells[at])) != std::string::npos;
        });
    };
    // The cells of DOSBox's screenshot unlike the closer of the two
    // emulated frames.
    const auto unlike = [&](const std::filesystem::path& shot) {
        Picture theirs;
        std::vector<int> fewest(kColumns * (400 / piece.cellHeight) + 1, kNoCell);
        if (shot.empty() || !readPng(shot, theirs)) {
            return fewest;
        }
        for (const Picture& phase : ours) {
            std::vector<int> differing = differingCells(theirs, phase, 0, piece.cellHeight);
            if (explained(differing) || differing.size() < fewest.size()) {
                fewest = std::move(differing);
            }
        }
        return fewest;
    };

    // Screenshots until one shows the frame the emulated PC shows; then one
    // more, 40 frames later, must show it too.
    std::vector<int> first(1, kNoCell);
    std::filesystem::path firstShot;
    for (int attempt = 0; attempt < 30 && !explained(first); ++attempt) {
        std::this_thread::sleep_for(1s);
        firstShot = dosbox.screenshot();
        first = unlike(firstShot);
    }
    EXPECT_TRUE(explained(first)) << "cells (column,row) unlike the emulated PC's:" << cellList(first)
                                  << "\nclosest DOSBox screenshot: " << firstShot;
    std::this_thread::sleep_for(570ms);
    const std::filesystem::path secondShot = dosbox.screenshot();
    const std::vector<int> second = unlike(secondShot);
    EXPECT_TRUE(explained(second)) << "40 frames later, cells (column,row) unlike the emulated PC's:"
                                   << cellList(second) << "\nDOSBox screenshot: " << secondShot;
    std::printf("%zu and %zu cells differ, in the BIOS font's %s\n", first.size(), second.size(),
                piece.biosFontCharacters.empty() ? "(none)" : piece.biosFontCharacters.c_str());

    dosbox.pressKeys({"Return"});
    ASSERT_TRUE(dosbox.waitForExit(90s)) << "the presentation did not end\n" << dosbox.log();
    EXPECT_EQ(dosbox.readFromDrive("EXIT.TXT"), "exit 0\r\n");
    if (!HasFailure()) {
        std::filesystem::remove_all(folder);
    }
}

const std::string kArt = TEXTSHOW_ART_FIXTURES_DIR "/";

INSTANTIATE_TEST_SUITE_P(
    Pieces, DosArtDisplay,
    ::testing::Values(
        ArtPiece{"ice", brightBackgroundArt, "", "--ice --open none --reveal fadein --close fadeout", 720, 16, true,
                 ""},
        // Its SAUCE record asks for iCE colours and 8-dot cells.
        ArtPiece{"eightdot", nullptr, kArt + "bs-ansilove.ans", "--open slidedown --reveal rollin --close fadeout", 640,
                 16, true, "0-"},
        ArtPiece{"fiftyrows", fiftyRows, "", "--font-height 8 --open none --reveal fadein --close fadeout", 720, 8,
                 false, ""},
        ArtPiece{"twentyeightrows", fortyRows, "", "--font-height 14 --open none --reveal rollin --close fadeout", 720,
                 14, false, ""}),
    [](const ::testing::TestParamInfo<ArtPiece>& param) { return param.param.name; });

}  // namespace
