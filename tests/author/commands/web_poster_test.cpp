// A web page's poster is the picture its frame shows, 720 or 640 dots wide
// (8-dot cells); its favicon is a square of that picture as the monitor
// showed it, at 4:3, whatever the width.

#include "author/commands/web_poster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "author/commands/web_page_parts.h"
#include "support/synthetic_frame.h"

namespace {

using testing_support::SyntheticFrame;

TEST(WebPoster, IsThePictureTheFrameShows) {
    for (const int width : {pc::vga::kFrameWidth, pc::vga::kEightDotFrameWidth}) {
        SCOPED_TRACE(width);
        const SyntheticFrame picture(width);
        const author::PosterImage poster = author::pictureOf(picture.frame());
        ASSERT_EQ(poster.width, width);
        ASSERT_EQ(poster.height, pc::vga::kFrameHeight);
        ASSERT_EQ(poster.pixels.size(), static_cast<std::size_t>(width) * pc::vga::kFrameHeight);
        int mismatches = 0;
        for (int y = 0; y < poster.height; ++y) {
            for (int x = 0; x < poster.width; ++x) {
                if (poster.pixels[static_cast<std::size_t>(y * width + x)] != testing_support::syntheticColour(x, y) &&
                    ++mismatches <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
        }
    }
}

// The screen's square is the middle three quarters of the dots: a poster
// grey there and red outside gives a grey favicon, for either width.
TEST(WebPoster, TheFaviconIsTheMiddleSquareOfTheFourByThreePicture) {
    const uint32_t grey = pc::vga::packRgba(0x80, 0x80, 0x80);
    const uint32_t red = pc::vga::packRgba(0xFF, 0, 0);
    for (const int width : {pc::vga::kFrameWidth, pc::vga::kEightDotFrameWidth}) {
        SCOPED_TRACE(width);
        author::PosterImage poster;
        poster.width = width;
        poster.height = pc::vga::kFrameHeight;
        poster.pixels.assign(static_cast<std::size_t>(width) * pc::vga::kFrameHeight, red);
        const int side = width / 8;  // the square's margin: 90 of 720, 80 of 640
        for (int y = 0; y < poster.height; ++y) {
            std::fill_n(poster.pixels.begin() + y * width + side, width - 2 * side, grey);
        }
        const author::PosterImage icon = author::faviconOf(poster, 4);
        ASSERT_EQ(icon.pixels.size(), 16u);
        EXPECT_EQ(std::count(icon.pixels.begin(), icon.pixels.end(), grey), 16);
    }
}

// A link preview is told the poster's own size.
TEST(WebPoster, TheLinkPreviewGivesThePostersSize) {
    const std::string head = "<head>\n<title>textshow</title>\n</head>\n";
    for (const int width : {pc::vga::kFrameWidth, pc::vga::kEightDotFrameWidth}) {
        const author::PosterSize poster{width, pc::vga::kFrameHeight};
        const std::vector<uint8_t> bytes =
            author::pageWithHead(std::vector<uint8_t>(head.begin(), head.end()), author::PageTexts{}, "", poster, "");
        const std::string page(bytes.begin(), bytes.end());
        EXPECT_NE(page.find("<meta property=\"og:image:width\" content=\"" + std::to_string(width) + "\">"),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find(R"(<meta property="og:image:height" content="400">)"), std::string::npos) << page;
    }
}

}  // namespace
