// How the art is shown: what its record asks for, each option overriding
// it, and warnings that count the cells they are about.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "author/commands/art_display_choice.h"
#include "author/importers/builtin_fonts.h"
#include "support/temp_folder.h"

namespace {

using author::ArtDisplayOptions;
using author::ImportedScreen;

// Tests how chooseArtDisplay settles an imported screen's fields and the given options into one
// display with warnings, and how readPaletteFile turns a file into 48 colour bytes. Each table
// gives inputs and expected results; every case starts with fresh outputs, calls the function and
// compares. Messages are matched by their start or by a fragment, so the wording beyond that part
// may change. joinedWarnings only makes failures readable.
std::string joinedWarnings(const std::vector<std::string>& warnings) {
    std::string text;
    for (const std::string& warning : warnings) {
        text += "[" + warning + "]";
    }
    return text;
}

// The count is set directly and no cell is filled in, so a warning's number has to come from
// brightBackgroundCells.
ImportedScreen screenWith(bool iceFlag, std::size_t brightCells) {
    ImportedScreen screen;
    screen.iceColours = iceFlag;
    screen.brightBackgroundCells = brightCells;
    return screen;
}

TEST(ArtDisplayChoice, IceWarningsCountTheCellsAndTellWhatTheyShow) {
    struct Case {
        const char* name;
        bool iceFlag;
        std::size_t brightCells;
        // Unset leaves the choice to iceFlag; true or false wins over it. With the flag on and
        // false given, the 3 bright cells blink.
        std::optional<bool> option;
        bool ice;
        const char* warning;  // none: no warning at all
    };
    const std::vector<Case> cases = {
        {"flag, bright cells", true, 8, std::nullopt, true,
         "iCE colours: 8 cells use a bright background; they show as the artist drew them"},
        {"flag, --no-ice", true, 3, false, false, "iCE colours: 3 cells use a bright background; they will blink"},
        {"flag, no such cell", true, 0, std::nullopt, true, nullptr},
        {"no flag, bit 7 used", false, 1, std::nullopt, false,
         "iCE colours: 1 cell uses a bright background; they will blink (the art does not ask"},
        {"no flag, --ice", false, 5, true, true,
         "iCE colours: 5 cells use a bright background; they show as the artist drew them"},
        {"no flag, no such cell", false, 0, std::nullopt, false, nullptr},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ArtDisplayOptions options;
        options.iceColours = testCase.option;
        common::ArtDisplay display;
        std::vector<std::string> warnings;
        std::string error;
        ASSERT_TRUE(author::chooseArtDisplay(screenWith(testCase.iceFlag, testCase.brightCells), options, display,
                                             warnings, error))
            << error;
        EXPECT_EQ(display.iceColours, testCase.ice);
        if (testCase.warning == nullptr) {
            EXPECT_TRUE(warnings.empty()) << joinedWarnings(warnings);
        } else {
            // Fatal, because the next line reads the first warning and must not run on an empty
            // list.
            ASSERT_EQ(warnings.size(), 1U) << joinedWarnings(warnings);
            // rfind from position 0 can match only at the start, so this is a prefix test. One
            // expected text stops inside an open bracket because the message goes on after it.
            EXPECT_EQ(warnings[0].rfind(testCase.warning, 0), 0U) << warnings[0];
        }
    }
}

TEST(ArtDisplayChoice, OptionsOverrideTheRecord) {
    ImportedScreen xbinEight;
    xbinEight.fontHeight = 8;
    xbinEight.fontGlyphs.assign(256 * 8, 0x5A);
    ImportedScreen sauceEga;
    sauceEga.fontHeight = 14;  // "IBM EGA": the built-in 14-line font
    sauceEga.letterSpacingDots = 8;
    ImportedScreen plain;

    struct Case {
        const char* name;
        const ImportedScreen* screen;
        ArtDisplayOptions options;
        bool eightDots;
        uint8_t fontHeight;
        // Refers to bytes held elsewhere: xbinEight must outlive the table, and its glyphs must
        // not be resized once the rows are built.
        std::span<const uint8_t> font;  // empty: none carried
    };
    ArtDisplayOptions nine;
    nine.letterSpacingDots = 9;
    ArtDisplayOptions eight;
    eight.letterSpacingDots = 8;
    ArtDisplayOptions tall;
    tall.fontHeight = 16;
    ArtDisplayOptions fifty;
    fifty.fontHeight = 8;
    ArtDisplayOptions ownFont;
    // Only the flag is set, with no glyphs. SAUCE's 14 lines are then dropped for height 0 and no
    // font, while its 8 dots stay.
    ownFont.fontGiven = true;
    // A requested height equal to the carried font's keeps that font; another height drops it. So
    // 8 on the XBin keeps its glyphs, 16 gives height 0 and no font, and 8 on plain art brings in
    // the built-in font.
    const std::vector<Case> cases = {
        {"XBin's own font of 8 lines", &xbinEight, {}, false, 8, xbinEight.fontGlyphs},
        {"--font-height 8 on the XBin keeps its own", &xbinEight, fifty, false, 8, xbinEight.fontGlyphs},
        {"--font-height 16 over the XBin's 8", &xbinEight, tall, false, 0, {}},
        {"SAUCE's EGA font and 8 dots", &sauceEga, {}, true, 14, author::builtinFont(14)},
        {"--letter-spacing 9 over SAUCE's 8", &sauceEga, nine, false, 14, author::builtinFont(14)},
        {"--font over SAUCE's font name", &sauceEga, ownFont, true, 0, {}},
        {"plain art, --letter-spacing 8", &plain, eight, true, 0, {}},
        {"plain art, --font-height 8", &plain, fifty, false, 8, author::builtinFont(8)},
        {"plain art", &plain, {}, false, 0, {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        common::ArtDisplay display;
        std::vector<std::string> warnings;
        std::string error;
        ASSERT_TRUE(author::chooseArtDisplay(*testCase.screen, testCase.options, display, warnings, error)) << error;
        EXPECT_EQ(display.eightDotCells, testCase.eightDots);
        EXPECT_EQ(display.fontHeight, testCase.fontHeight);
        EXPECT_TRUE(std::ranges::equal(display.font, testCase.font));
        EXPECT_EQ(common::asksForMoreThanTheBlock(display), testCase.eightDots || testCase.fontHeight != 0);
        // The warning about rows must appear exactly when a font height is chosen, wherever it
        // stands in the list. The 16-line request ends with height 0, so it must not raise it.
        const bool saysRows = std::ranges::any_of(
            warnings, [](const std::string& warning) { return warning.find("the display holds") != std::string::npos; });
        EXPECT_EQ(saysRows, testCase.fontHeight != 0) << joinedWarnings(warnings);
    }
}

TEST(ArtDisplayChoice, AFontHeightWithNoFontIsRefused) {
    ArtDisplayOptions options;
    options.fontHeight = 10;
    common::ArtDisplay display;
    std::vector<std::string> warnings;
    std::string error;
    // The screen carries no font, and unlike the 8 lines in the test above, 10 lines have no
    // built-in font to fall back on.
    EXPECT_FALSE(author::chooseArtDisplay(ImportedScreen{}, options, display, warnings, error));
    EXPECT_NE(error.find("there is no font of 10 lines"), std::string::npos) << error;
}

class PaletteFiles : public testing_support::TempFolderTest {
protected:
    PaletteFiles() : TempFolderTest("palette.") {}
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(PaletteFiles, ReadsHexLinesAndRawBytesAndRefusesOthers) {
    std::string hexLines = "# the art's colours\n";
    // Only colour 1 differs from black, so it shows at bytes 3 to 5 of the palette. Its FF, 80 and
    // 00 are expected as 63, 32 and 0, the values the raw file holds directly.
    for (int colour = 0; colour < 16; ++colour) {
        hexLines += colour == 1 ? "#FF8000\n" : "#000000\n";
    }
    std::string raw(48, '\0');
    raw[3] = 63;
    raw[4] = 32;
    struct Case {
        const char* name;
        std::string bytes;
        std::array<uint8_t, 3> colourOne;
        const char* error;
    };
    // Cutting at the last "#000000" drops the sixteenth colour and leaves 15. The last row has the
    // right length, 47 zeros and one 0x40, but its final byte is 64, one over the limit.
    const std::vector<Case> cases = {
        {"16 hex lines", hexLines, {63, 32, 0}, nullptr},
        {"48 raw bytes", raw, {63, 32, 0}, nullptr},
        {"15 colours", hexLines.substr(0, hexLines.rfind("#000000")), {}, "gives 15 colours, not 16"},
        {"a bad line", "#12345G\n", {}, "line 1: not a colour #RRGGBB"},
        {"a raw value over 63", std::string(47, '\0') + "\x40", {}, "byte 47 is 64"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::array<uint8_t, 48> palette{};
        std::string error;
        const bool read = author::readPaletteFile(write("p", testCase.bytes), palette, error);
        if (testCase.error == nullptr) {
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(palette[3], testCase.colourOne[0]);
            EXPECT_EQ(palette[4], testCase.colourOne[1]);
            EXPECT_EQ(palette[5], testCase.colourOne[2]);
            EXPECT_EQ(palette[0], 0U);
        } else {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(testCase.error), std::string::npos) << error;
        }
    }
}

}  // namespace
