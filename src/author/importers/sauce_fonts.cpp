#include "author/importers/sauce_fonts.h"

#include <array>
#include <string_view>

namespace author {

namespace {

struct NamedFont {
    std::string_view name;
    uint8_t height = 0;
};

// SAUCE's IBM font names and the height of their glyphs: the VGA's text
// mode font of 16 lines, the EGA's of 14, and the 8-line font both cards
// use for their 50- and 43-row modes (on the VGA's 400 lines 8-line cells
// give 50 rows, so "IBM EGA43" art shows at 80x50 too).
constexpr std::array<NamedFont, 4> kIbmFonts = {{
    {"IBM VGA", 16},
    {"IBM VGA50", 8},
    {"IBM EGA", 14},
    {"IBM EGA43", 8},
}};

constexpr std::string_view kCodePage437 = " 437";

}  // namespace

SauceFontChoice chooseSauceFont(const std::string& name) {
    std::string_view base = name;
    if (base.ends_with(kCodePage437)) {
        base.remove_suffix(kCodePage437.size());
    }
    for (const NamedFont& font : kIbmFonts) {
        if (base == font.name) {
            return {font.height, true, ""};
        }
    }
    // Another code page's shapes of an IBM font keep its height; any other
    // font is shown in the VGA's.
    SauceFontChoice choice;
    std::string_view shapesOf = name;
    const std::size_t space = name.find_last_of(' ');
    if (name.starts_with("IBM ") && space != std::string::npos && space > 4) {
        shapesOf = std::string_view(name).substr(0, space);
        for (const NamedFont& font : kIbmFonts) {
            if (shapesOf == font.name) {
                choice.height = font.height;
            }
        }
    }
    choice.warning = "SAUCE names the font \"" + name + "\", which is not built in: code page 437's " +
                     std::to_string(choice.height) + "-line font is used instead";
    return choice;
}

}  // namespace author
