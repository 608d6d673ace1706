/*
 * Turns a font file into plain glyph bytes, deciding what the file is by its size and first bytes.
 * importFont reads and decompresses the file, then hands the bytes to importFontData, which tries
 * a raw font, then PSF, then XBin, and writes to the caller's font only once everything has
 * succeeded. importFontOfHeight is a separate path for cells of other heights: it takes raw and
 * PSF fonts but no XBin. Failures travel back as false with a message, to which the two functions
 * that take a path add that path.
 */
#include "author/importers/font_import.h"

#include <algorithm>
#include <vector>

#include "author/importers/sauce.h"
#include "author/importers/screen_cells.h"
#include "author/importers/xbin_file.h"
#include "asset_io/gzip_file.h"
#include "asset_io/psf_font.h"

namespace author {

namespace {

constexpr std::size_t kGlyphCount = 256;
constexpr std::size_t kPlayerGlyphHeight = 16;
constexpr std::size_t kPlayerGlyphWidth = 8;
// 256 glyphs of 16 lines are 4096 bytes, the size written out in the array parameters below. These
// checks keep it, kFontBytes and the PSF reader's image the same size, which the copies into
// `font` rely on.
static_assert(kGlyphCount * kPlayerGlyphHeight == kFontBytes);
static_assert(asset_io::kFontImageBytes == kFontBytes);

// The PSF headers' fields that give the glyphs' size (see psf_font.h): PSF1
// keeps the height in its fourth byte (its glyphs are always 8 wide), PSF2
// the height and width as 32-bit little-endian numbers at 24 and 28.
constexpr std::array<uint8_t, 2> kPsf1Magic = {0x36, 0x04};
constexpr std::size_t kPsf1HeightAt = 3;
constexpr std::array<uint8_t, 4> kPsf2Magic = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::size_t kPsf2HeightAt = 24;
constexpr std::size_t kPsf2WidthAt = 28;
constexpr std::size_t kPsf2HeaderBytes = 32;

template <std::size_t N>
bool startsWith(std::span<const uint8_t> bytes, const std::array<uint8_t, N>& magic) {
    return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Does no bounds check: the caller must know that `at` + 3 is inside `bytes`. The bytes 10 00 00
// 00 give 16.
uint32_t readLittleEndian32(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

std::string glyphHeightError(uint32_t height) {
    return "the font has glyphs " + std::to_string(height) + " lines high; the player needs " +
           std::to_string(kPlayerGlyphHeight);
}

// The size of the glyphs is checked here, before the PSF reader, so that a
// font of the wrong height says so in the player's terms.
bool importPsf(std::span<const uint8_t> bytes, std::array<uint8_t, 4096>& font,
               std::string& error) {
    // The 32-byte test covers both reads, the last of which ends at byte 31. A PSF2 file shorter
    // than that skips the size checks and goes on to convertPsfFont, which has the final say on
    // it.
    if (startsWith(bytes, kPsf2Magic) && bytes.size() >= kPsf2HeaderBytes) {
        const uint32_t height = readLittleEndian32(bytes, kPsf2HeightAt);
        const uint32_t width = readLittleEndian32(bytes, kPsf2WidthAt);
        if (height != kPlayerGlyphHeight) {
            error = glyphHeightError(height);
            return false;
        }
        if (width != kPlayerGlyphWidth) {
            error = "the font has glyphs " + std::to_string(width) +
                    " pixels wide; the player needs " + std::to_string(kPlayerGlyphWidth);
            return false;
        }
    } else if (startsWith(bytes, kPsf1Magic) && bytes.size() > kPsf1HeightAt &&
               bytes[kPsf1HeightAt] != kPlayerGlyphHeight) {
        error = glyphHeightError(bytes[kPsf1HeightAt]);
        return false;
    }
    // Converted into a local image first, so that a failed conversion leaves the caller's font as
    // it was.
    asset_io::FontImage converted{};
    asset_io::GlyphOrder order = asset_io::GlyphOrder::Unchecked;
    if (!asset_io::convertPsfFont(bytes, converted, order, error)) {
        return false;
    }
    std::copy(converted.begin(), converted.end(), font.begin());
    return true;
}

bool importXBinFont(std::span<const uint8_t> bytes, std::array<uint8_t, 4096>& font,
                    std::string& error) {
    SauceRecord record;
    std::size_t contentLength = bytes.size();
    // The result can be ignored: without a record contentLength is still the whole size. With one,
    // the record and its comments are cut off, so that the XBin reader sees only the XBin's own
    // data.
    readSauce(bytes, record, contentLength);
    XBinContents contents;
    if (!readXBin(bytes.first(contentLength), XBinParts::FontOnly, contents, error)) {
        return false;
    }
    if (!contents.header.hasFont) {
        error = "the XBin carries no font (its font flag is clear)";
        return false;
    }
    // The header says there is a font but `contents.font` is empty: this is reported as a font of
    // another height, since only 16 lines fit the 4096-byte array.
    if (!contents.font) {
        error = "the XBin's font has glyphs " + std::to_string(contents.header.fontHeight) +
                " lines high; a font given as --font has 16 (the XBin given as the screen brings its font of "
                "any height)";
        return false;
    }
    font = *contents.font;
    return true;
}

}  // namespace

bool importFontData(std::span<const uint8_t> bytes, std::array<uint8_t, 4096>& font,
                    std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    // No PSF or XBin font of 256 glyphs of 16 lines is exactly 4096 bytes
    // (each has a header besides), so a file of that size is a raw font.
    if (bytes.size() == kFontBytes) {
        std::copy(bytes.begin(), bytes.end(), font.begin());
        return true;
    }
    // Tested only after the raw size, because a raw font's first glyph may happen to begin with
    // the bytes 36 04.
    if (startsWith(bytes, kPsf1Magic) || startsWith(bytes, kPsf2Magic)) {
        return importPsf(bytes, font, error);
    }
    if (looksLikeXBin(bytes)) {
        return importXBinFont(bytes, font, error);
    }
    error = "not a font the player can take: " + std::to_string(bytes.size()) +
            " bytes, where a raw 8x16 font is " + std::to_string(kFontBytes) +
            ", and no PSF or XBin header";
    // A size that is a whole number of lines for 256 glyphs, up to 32 each, is probably a raw font
    // of another height: 3584 bytes give 3584 / 256 = 14 lines. Sizes of 0 and 4096 have already
    // returned above.
    if (bytes.size() % kGlyphCount == 0 && bytes.size() / kGlyphCount <= 32) {
        error += " (a raw font of glyphs " + std::to_string(bytes.size() / kGlyphCount) +
                 " lines high? the player needs " + std::to_string(kPlayerGlyphHeight) + ")";
    }
    return false;
}

// `height` must not be 0: the raw size would then be 0 and an empty file would pass as a font. For
// a height of 8 the raw size is 2048 bytes.
bool importFontOfHeight(const std::string& path, uint8_t height, std::vector<uint8_t>& glyphs, std::string& error) {
    std::vector<uint8_t> bytes;
    // A read failure is returned as the reader worded it; the path is put in front only of the
    // errors found below.
    if (!asset_io::readGzipFileUpTo(path, asset_io::kMostFontFileBytes, "a font", bytes, error)) {
        return false;
    }
    const std::size_t rawSize = kGlyphCount * height;
    if (bytes.size() == rawSize) {
        glyphs = std::move(bytes);
        return true;
    }
    if (startsWith(bytes, kPsf1Magic) || startsWith(bytes, kPsf2Magic)) {
        std::vector<uint8_t> missing;
        if (asset_io::convertPsfFontOfHeight(bytes, height, glyphs, missing, error)) {
            return true;
        }
    } else {
        error = "not a font of " + std::to_string(height) + "-line glyphs: " + std::to_string(bytes.size()) +
                " bytes, where a raw one is " + std::to_string(rawSize) + ", and no PSF header";
    }
    // Both failures above meet here, the PSF converter's and the wrong size, so each gets the path
    // once.
    error = "\"" + path + "\": " + error;
    return false;
}

bool importFont(const std::string& path, std::array<uint8_t, 4096>& font, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!asset_io::readGzipFileUpTo(path, asset_io::kMostFontFileBytes, "a font", bytes, error)) {
        return false;
    }
    if (!importFontData(bytes, font, error)) {
        error = "\"" + path + "\": " + error;
        return false;
    }
    return true;
}

}  // namespace author
