#pragma once

// The fonts a SAUCE record names in TInfoS, as the player can show them:
// the IBM PC's fonts of code page 437 by their height (its VGA's of 16 lines
// for 80x25, its EGA's of 14 for 80x28, and the 8-line ones of 80x50 and
// 80x43), and for any other (the Amiga's, another code page's shapes) the
// font used instead, said in a warning.

#include <cstdint>
#include <string>

namespace author {

constexpr uint8_t kVgaFontHeight = 16;

struct SauceFontChoice {
    uint8_t height = kVgaFontHeight;  // the glyphs' lines of the built-in font used
    bool known = false;               // the named font is the one used
    std::string warning;              // empty for a known font
};

// The font for a TInfoS name, compared exactly as the record gives it
// (SAUCE's names are case-sensitive), with or without the code page
// " 437" after the IBM names.
SauceFontChoice chooseSauceFont(const std::string& name);

}  // namespace author
