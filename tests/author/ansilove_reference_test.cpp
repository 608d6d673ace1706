// The picture judged by another renderer: for each piece and letter
// spacing, the frame the player shows when it first waits (no prompt line)
// is ansilove's drawing of the same art, pixel for pixel, over the rows the
// display holds. The art's own record decides iCE colours, the letter
// spacing and an XBin's font and palette, as it does for ansilove's; the
// pieces without a font of their own are shown in ansilove's font, so that
// the glyphs' shapes are the one thing not compared.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ansilove_reference.h"
#include "support/file_contents.h"
#include "support/ice_colour_art.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Picture;

class AnsiloveReference : public testing_support::TempFolderTest {
protected:
    AnsiloveReference() : TempFolderTest("ansilove_reference.") {}
};

struct Piece {
    const char* art;  // a fixture, or one the test made
    const char* ansiloveOptions;
    // Ours besides the font: what the art's record does not say.
    const char* ourOptions;
    int fontLines;  // ansilove's font to show it in, or 0 for the art's own
    int width;
    int lines;  // compared from the top: the rows the display holds
};

TEST_F(AnsiloveReference, OurFramesAreItsPictures) {
    if (!testing_support::haveAnsilove()) {
        GTEST_SKIP() << "needs Debian's ansilove";
    }
    const Piece pieces[] = {
        // Bright backgrounds, as the record's iCE flag asks.
        {"ice.ans", "-i -b 9", "", 16, 720, 256},
        {"ice.ans", "-i -b 8", "--letter-spacing 8", 16, 640, 256},
        // SAUCE: iCE colours and 8-dot letter spacing; 23 rows.
        {"bs-ansilove.ans", "-i -b 8", "", 16, 640, 368},
        {"bs-ansilove.ans", "-i -b 9", "--letter-spacing 9", 16, 720, 368},
        // SAUCE: 8-dot letter spacing; 59 rows, the first 25 shown.
        {"bs-alove.ans", "-b 8", "", 16, 640, 400},
        {"bs-alove.ans", "-b 9", "--letter-spacing 9", 16, 720, 400},
        // Its own font and palette; ansilove draws an XBin in 8-dot cells.
        {"bs-alove.xb", "-b 8", "--letter-spacing 8", 0, 640, 400},
        // No record: 9 dots as the VGA's text mode, or 8 asked for.
        {"endoom.bin", "-c 80 -b 9", "", 16, 720, 400},
        {"endoom.bin", "-c 80 -b 8", "--letter-spacing 8", 16, 640, 400},
        // 80x50 in 8-line cells.
        {"bs-alove.bin", "-c 80 -b 8 -f 80x50", "--letter-spacing 8", 8, 640, 400},
    };
    for (const int lines : {8, 16}) {
        testing_support::writeBytes(folder / ("ansilove" + std::to_string(lines) + ".font"),
                                    testing_support::ansiloveFont(folder, lines));
    }
    testing_support::writeBytes(folder / "ice.ans", testing_support::iceColourArt());
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(std::string(piece.art) + " " + piece.ansiloveOptions);
        const fs::path fixture = fs::path(TEXTSHOW_ART_FIXTURES_DIR) / piece.art;
        const fs::path art = fs::exists(fixture) ? fixture : folder / piece.art;
        const Picture reference = testing_support::ansiloveRender(art, piece.ansiloveOptions, folder / "reference.png");
        std::string font;
        if (piece.fontLines != 0) {
            font = " --font " + (folder / ("ansilove" + std::to_string(piece.fontLines) + ".font")).string() +
                   " --font-height " + std::to_string(piece.fontLines);
        }
        const fs::path shot = folder / "ours.png";
        const testing_support::CommandResult rendered = testing_support::runCommand(
            std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " render " + art.string() + " " + piece.ourOptions + font +
            " --prompt-row 0 --open none --reveal fadein --quiet --screenshot " + shot.string() + "@wait");
        ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
        const Picture ours = testing_support::readPicture(shot);
        EXPECT_EQ(ours.width, piece.width);
        ASSERT_GE(reference.height, piece.lines);
        EXPECT_EQ(testing_support::differingPixels(ours, reference, piece.lines), 0);
    }
}

}  // namespace
