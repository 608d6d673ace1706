/*
 * Settles how a piece of art is displayed by merging what its own record asks for with the
 * command's options, an option winning where one is given. chooseArtDisplay decides blinking, cell
 * width, palette and font in turn on a local value and hands it over only once every step has
 * succeeded. Warnings are added along the way, so some may be there even when a later step fails.
 * A palette file is decoded, from text or raw bytes, into 6-bit colour values.
 */
#include "author/commands/art_display_choice.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "author/importers/builtin_fonts.h"
#include "common/file_reading.h"

namespace author {

namespace {

namespace extension = formats::extension;

// Sixteen lines of #RRGGBB take about 128 bytes, so this leaves ample room for comments.
constexpr std::size_t kMostPaletteFileBytes = 4096;
constexpr uint8_t kVgaGlyphLines = 16;

// Gives -1 for anything that is no hex digit, which readHexPalette uses to check a line before
// converting it. The cast is needed because tolower is undefined for most negative char values.
int hexDigit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(digit));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Also removes the carriage return that splitting at '\n' leaves on lines ending in CR LF.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) {
        line.remove_prefix(1);
    }
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
        line.remove_suffix(1);
    }
    return line;
}

// Writes colours as it meets them, so `palette` may be partly filled on failure; readPaletteFile
// therefore passes a temporary.
bool readHexPalette(std::string_view text, std::array<uint8_t, extension::kPaletteSize>& palette, std::string& error) {
    std::size_t colour = 0;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack its newline. Emptying `text` then ends the loop, whereas npos + 1
        // would wrap to 0 and read the same line again without end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // A comment needs a space, or nothing, after its '#', because a colour starts with that
        // sign too; "#note" is refused as a bad colour.
        if (line.empty() || line.starts_with("# ") || line == "#") {
            continue;
        }
        bool valid = line.size() == 7 && line[0] == '#';
        for (std::size_t i = 1; valid && i < 7; ++i) {
            valid = hexDigit(line[i]) >= 0;
        }
        // Catches a seventeenth colour before it would be written past the array. `valid` still
        // tells which of the two messages fits.
        if (!valid || colour == extension::kPaletteColours) {
            error = "line " + std::to_string(lineNumber) +
                    (valid ? ": more than 16 colours" : ": not a colour #RRGGBB");
            return false;
        }
        for (std::size_t component = 0; component < 3; ++component) {
            const int value = hexDigit(line[1 + component * 2]) * 16 + hexDigit(line[2 + component * 2]);
            // Adding 127 rounds to the nearest value: 0x80 gives 8191 / 255 = 32, where plain
            // truncation would give 31, and 0xFF gives 63.
            palette[colour * 3 + component] = static_cast<uint8_t>((value * 63 + 127) / 255);
        }
        ++colour;
    }
    if (colour != extension::kPaletteColours) {
        error = "it gives " + std::to_string(colour) + " colours, not 16";
        return false;
    }
    return true;
}

std::string cellsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " cell uses" : " cells use"); }

// `iceColours` is the final decision; the record and the options only explain it. The hint about
// --ice appears when neither of them spoke for or against, so someone who gave --no-ice just reads
// that the cells will blink.
void warnOfBrightBackgrounds(const ImportedScreen& screen, bool iceColours, const ArtDisplayOptions& options,
                             std::vector<std::string>& warnings) {
    if (screen.brightBackgroundCells == 0) {
        return;
    }
    std::string warning = "iCE colours: " + cellsText(screen.brightBackgroundCells) + " a bright background; ";
    if (iceColours) {
        warning += "they show as the artist drew them";
    } else if (!screen.iceColours && !options.iceColours) {
        warning += "they will blink (the art does not ask for iCE colours; --ice shows them bright)";
    } else {
        warning += "they will blink";
    }
    warnings.push_back(warning);
}

// The font of the display: the art's own (an XBin's, of any height), the
// built-in one its SAUCE font name or --font-height gives, or the block's.
bool chooseFont(const ImportedScreen& screen, const ArtDisplayOptions& options, common::ArtDisplay& display,
                std::vector<std::string>& warnings, std::string& error) {
    uint8_t height = screen.fontHeight;
    std::vector<uint8_t> glyphs = screen.fontGlyphs;
    if (options.fontHeight) {
        height = *options.fontHeight;
        // The art's own glyphs stay only when the height asked for is theirs and no font was
        // given. Otherwise `givenFont` takes their place, and if that is empty the built-in lookup
        // below supplies the glyphs.
        if (height != screen.fontHeight || options.fontGiven) {
            glyphs = options.givenFont;
        }
    } else if (options.fontGiven) {
        // The person's own 16-line font goes in the block, as the custom font.
        return true;
    }
    // Succeeds without touching `display`: there is either no height asked for, or 16 lines with
    // no glyphs to go with them, which leaves the block's font in use.
    if (height == 0 || (height == kVgaGlyphLines && glyphs.empty())) {
        return true;
    }
    if (glyphs.empty()) {
        const std::span<const uint8_t> builtin = builtinFont(height);
        if (builtin.empty()) {
            error = "--font-height " + std::to_string(height) + ": there is no font of " + std::to_string(height) +
                    " lines (the built-in ones have 8, 14 and 16; an XBin brings its own of any height)";
            return false;
        }
        glyphs.assign(builtin.begin(), builtin.end());
    }
    display.fontHeight = height;
    display.font = std::move(glyphs);
    if (height != kVgaGlyphLines) {
        warnings.push_back("cells of " + std::to_string(height) + " lines: the display holds " +
                           std::to_string(extension::displayRowsFor(height)) + " rows");
    }
    return true;
}

}  // namespace

bool readPaletteFile(const std::string& path, std::array<uint8_t, extension::kPaletteSize>& palette,
                     std::string& error) {
    std::vector<uint8_t> bytes;
    if (!common::readFileUpTo(path, kMostPaletteFileBytes, "a palette", bytes, error)) {
        return false;
    }
    std::array<uint8_t, extension::kPaletteSize> read{};
    // The size is tested first, so an empty file's first byte is never read. A 48-byte file
    // starting with '#' is taken as text, so its error speaks of lines and colours, not byte
    // values.
    const bool looksRaw = bytes.size() == extension::kPaletteSize && bytes[0] != '#';
    if (looksRaw) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] > extension::kLargestDacValue) {
                error = "\"" + path + "\": byte " + std::to_string(i) + " is " + std::to_string(bytes[i]) +
                        "; a raw palette's values are 0 to 63";
                return false;
            }
            read[i] = bytes[i];
        }
    } else if (!readHexPalette(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), read,
                               error)) {
        error = "\"" + path + "\": " + error + " (a palette is 16 lines of #RRGGBB, or 48 bytes of 0 to 63)";
        return false;
    }
    // Copied only after the whole file has passed, so a failure leaves the caller's palette
    // unchanged.
    palette = read;
    return true;
}

bool chooseArtDisplay(const ImportedScreen& screen, const ArtDisplayOptions& options, common::ArtDisplay& display,
                      std::vector<std::string>& warnings, std::string& error) {
    common::ArtDisplay chosen;
    // --no-ice arrives as a false value, not as an absent one, so it overrides art that asks for
    // iCE colours.
    chosen.iceColours = options.iceColours.value_or(screen.iceColours);
    warnOfBrightBackgrounds(screen, chosen.iceColours, options, warnings);
    // The option comes first, then the record, then 9 dots; any number but 8 means nine-dot cells.
    chosen.eightDotCells = options.letterSpacingDots.value_or(screen.letterSpacingDots.value_or(9)) == 8;
    if (!options.palettePath.empty()) {
        std::array<uint8_t, extension::kPaletteSize> palette{};
        if (!readPaletteFile(options.palettePath, palette, error)) {
            return false;
        }
        chosen.palette = palette;
    } else {
        chosen.palette = screen.palette;
    }
    if (!chooseFont(screen, options, chosen, warnings, error)) {
        return false;
    }
    display = std::move(chosen);
    return true;
}

}  // namespace author
