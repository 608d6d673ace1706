#pragma once

// Debian's ansilove, an art renderer of its own, as the judge of our
// pictures. Its fonts are not ours (45 of the 256 8x16 glyphs differ from
// the BIOS font the player carries), so a comparison gives the player
// ansilove's own font, read back from ansilove's drawing of every glyph:
// what is left to compare is all the rest (colours, iCE, palettes, the
// ninth dot, the cells' place and height).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/outputs/png_writer.h"
#include "support/file_contents.h"
#include "support/run_command.h"

namespace testing_support {

inline bool haveAnsilove() { return runCommand("command -v ansilove").exitCode == 0; }

struct Picture {
    std::vector<uint32_t> pixels;  // RGBA as the PNG reader gives it
    int width = 0;
    int height = 0;
};

inline Picture readPicture(const std::filesystem::path& png) {
    Picture picture;
    std::string error;
    EXPECT_TRUE(frontend::readPng(png.string(), picture.pixels, picture.width, picture.height, error)) << error;
    return picture;
}

// ansilove's drawing of `art` with `options` (as its command line takes
// them) into `png`.
inline Picture ansiloveRender(const std::filesystem::path& art, const std::string& options,
                              const std::filesystem::path& png) {
    const CommandResult result = runCommand("ansilove -q " + options + " -o '" + png.string() + "' '" + art.string() + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return readPicture(png);
}

// ansilove's font of `lines` lines a glyph (16, or 8 for its 80x50 font),
// as raw bytes, 256 glyphs of `lines` bytes: every glyph drawn white on
// black, 80 to a row, 8 dots a cell, and read back.
inline std::vector<uint8_t> ansiloveFont(const std::filesystem::path& folder, int lines) {
    std::vector<uint8_t> sheet;
    for (int cell = 0; cell < 4 * 80; ++cell) {
        sheet.push_back(static_cast<uint8_t>(cell < 256 ? cell : ' '));
        sheet.push_back(0x0F);
    }
    const std::filesystem::path art = folder / "glyphs.bin";
    writeBytes(art, sheet);
    const Picture picture =
        ansiloveRender(art, std::string("-c 80 -b 8") + (lines == 8 ? " -f 80x50" : ""), folder / "glyphs.png");
    std::vector<uint8_t> font;
    if (picture.width != 640 || picture.height < 4 * lines) {
        ADD_FAILURE() << "ansilove drew the glyphs " << picture.width << "x" << picture.height;
        return font;
    }
    const uint32_t black = picture.pixels[static_cast<std::size_t>(32 * 8)];  // the space's first dot
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int line = 0; line < lines; ++line) {
            uint8_t bits = 0;
            for (int dot = 0; dot < 8; ++dot) {
                const int x = (glyph % 80) * 8 + dot;
                const int y = (glyph / 80) * lines + line;
                if (picture.pixels[static_cast<std::size_t>(y * picture.width + x)] != black) {
                    bits = static_cast<uint8_t>(bits | (0x80 >> dot));
                }
            }
            font.push_back(bits);
        }
    }
    return font;
}

// The pixels of the two pictures' first `lines` lines that differ, with
// the first reported.
inline int differingPixels(const Picture& ours, const Picture& reference, int lines) {
    if (ours.width != reference.width) {
        ADD_FAILURE() << "our picture is " << ours.width << " wide, the reference " << reference.width;
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < lines && y < ours.height && y < reference.height; ++y) {
        for (int x = 0; x < ours.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * ours.width + x);
            if (ours.pixels[at] != reference.pixels[at] && differing++ == 0) {
                ADD_FAILURE() << "first difference at " << x << "," << y << " (cell " << y / 16 << ","
                              << x / (ours.width / 80) << "): ours " << std::hex << ours.pixels[at] << ", the reference "
                              << reference.pixels[at];
            }
        }
    }
    return differing;
}

}  // namespace testing_support
