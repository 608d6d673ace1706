/*
 * Checks where a text screen of 80 x 25 lands in a terminal of a given size, and what a painter
 * then sends for it. The first test compares placements alone; the second hands the 80 x 24
 * placement to a painter and reads its escape sequences. That painter is called three times in
 * turn, and the later results depend on what the earlier calls have already sent.
 */
#include "frontend/terminal/screen_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/terminal/terminal_painter.h"
#include "pc/vga/frame.h"

namespace {

using frontend::ScreenPlacement;

TEST(ScreenPlacement, CentredWhenItFitsTopRowsInTwentyFour) {
    struct Case {
        int columns;
        int rows;
        std::optional<ScreenPlacement> expected;  // origin row, column, first row, row count
    };
    // The space left over is halved and rounded down: 100 x 30 leaves 20 columns and 5 rows, so
    // the origin is row 2, column 10, while 81 x 26 leaves one of each and stays at 0, 0.
    const Case cases[] = {
        {80, 25, ScreenPlacement{0, 0, 0, 25}},   {100, 30, ScreenPlacement{2, 10, 0, 25}},
        {81, 26, ScreenPlacement{0, 0, 0, 25}},   {80, 24, ScreenPlacement{0, 0, 0, 24}},
        {120, 24, ScreenPlacement{0, 20, 0, 24}}, {79, 25, std::nullopt},
        {80, 23, std::nullopt},                   {0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ScreenPlacement> placement = frontend::placeScreen(c.columns, c.rows);
        const std::string size = std::to_string(c.columns) + " x " + std::to_string(c.rows);
        ASSERT_EQ(placement.has_value(), c.expected.has_value()) << size;
        if (!placement) continue;
        EXPECT_EQ(placement->originRow, c.expected->originRow) << size;
        EXPECT_EQ(placement->originColumn, c.expected->originColumn) << size;
        EXPECT_EQ(placement->firstRow, c.expected->firstRow) << size;
        EXPECT_EQ(placement->rowCount, c.expected->rowCount) << size;
        EXPECT_EQ(placement->showsWholeScreen(), c.rows >= 25) << size;
    }
}

// In 24 rows the bottom row is never sent: a terminal would put it over
// row 23 (a cursor placed past the last line stays on it) or scroll.
TEST(ScreenPlacement, TwentyFourRowsPaintNothingOfTheBottomRow) {
    using pc::vga::packRgba;
    frontend::TextScreen screen{};
    screen.fill({U'x', packRgba(170, 170, 170), packRgba(0, 0, 0)});
    for (int column = 0; column < 80; ++column) {
        screen[static_cast<std::size_t>(24 * 80 + column)].character = U'y';
    }
    frontend::TerminalPainter painter(frontend::TerminalColours::TrueColour, *frontend::placeScreen(80, 24));
    const std::string whole = painter.paint(screen);
    EXPECT_NE(whole.find("\x1b[24;1H"), std::string::npos);
    EXPECT_EQ(whole.find("\x1b[25;"), std::string::npos);
    EXPECT_EQ(whole.find('y'), std::string::npos);

    screen[24 * 80].character = U'z';
    EXPECT_EQ(painter.paint(screen), "");
    // The last cell of row 23, counted from 0, is 24;80 to the terminal, which counts from 1. One
    // changed cell brings its position, both colours and the character, and nothing of the bottom
    // row.
    screen[23 * 80 + 79].character = U'z';
    EXPECT_EQ(painter.paint(screen), "\x1b[24;80H\x1b[38;2;170;170;170;48;2;0;0;0mz");
}

}  // namespace
