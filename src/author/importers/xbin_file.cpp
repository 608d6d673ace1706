/*
 * Turns the bytes of a text-mode image file into a header record, a palette, a font and a drawn
 * canvas. readXBin walks the parts in file order with one running position: it checks that a part
 * fits in what is left, reads it, then steps past it. The image comes last and goes through a
 * CellStream onto the canvas, with one reader for plain pairs and one for runs, both of which stop
 * at width x height cells. Results gather in a local XBinContents that replaces the caller's only
 * on success, so a refused file changes nothing but the error text.
 */
#include "author/importers/xbin_file.h"

#include <algorithm>
#include <array>
#include <utility>

namespace author {

namespace {

constexpr std::array<uint8_t, 5> kMagic = {'X', 'B', 'I', 'N', 0x1A};
constexpr std::size_t kWidthAt = 5;
constexpr std::size_t kHeightAt = 7;
constexpr std::size_t kFontHeightAt = 9;
constexpr std::size_t kFlagsAt = 10;

constexpr uint8_t kFlagPalette = 0x01;
constexpr uint8_t kFlagFont = 0x02;
constexpr uint8_t kFlagCompressed = 0x04;
constexpr uint8_t kFlagNonBlink = 0x08;
constexpr uint8_t kFlag512Characters = 0x10;

constexpr std::size_t kPaletteBytes = kXBinPaletteBytes;
constexpr std::size_t kFontGlyphs = kXBinFontGlyphs;
// Only a font of this glyph height is also copied into the optional FontImage; other heights are
// kept as raw glyph bytes alone.
constexpr std::size_t kBlockGlyphHeight = 16;
constexpr uint8_t kDacValueBits = 0x3F;
constexpr uint8_t kSecondFontBit = 0x08;

// A compressed image is a series of runs. Each starts with a byte whose top
// two bits say what repeats and whose low six bits are the run's length in
// cells, less one. What follows it:
//   00: no repeat, then length character/attribute pairs;
//   01: one character for the whole run, then length attributes;
//   10: one attribute for the whole run, then length characters;
//   11: one character and one attribute, the whole run of that cell.
constexpr uint8_t kRunKindShift = 6;
constexpr uint8_t kRunLengthMask = 0x3F;
enum class RunKind : uint8_t { Plain = 0, SameCharacter = 1, SameAttribute = 2, SameCell = 3 };

// Low byte first: 0x50 0x00 gives 80. There is no bounds check, so the caller must know that at +
// 1 lies inside the bytes.
uint16_t readWord(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The VGA's 16 text colours as its BIOS loads them into the DAC, 6 bits a
// component: the low three bits give blue, green and red at 0x2A, the
// intensity bit adds 0x15 to all three, and colour 6 (brown) has its green
// halved to 0x15.
bool isStandardPalette(std::span<const uint8_t> palette) {
    // The 48 bytes are compared unmasked, so a value that differs only in its top two bits already
    // makes the palette non-standard. Colour 12, for example, has the red and intensity bits set:
    // red is 0x2A + 0x15 = 0x3F, green and blue are 0x15.
    for (std::size_t colour = 0; colour < 16; ++colour) {
        const uint8_t bright = (colour & 8) != 0 ? 0x15 : 0;
        const uint8_t red = static_cast<uint8_t>(((colour & 4) != 0 ? 0x2A : 0) + bright);
        uint8_t green = static_cast<uint8_t>(((colour & 2) != 0 ? 0x2A : 0) + bright);
        const uint8_t blue = static_cast<uint8_t>(((colour & 1) != 0 ? 0x2A : 0) + bright);
        if (colour == 6) {
            green = 0x15;
        }
        if (palette[colour * 3] != red || palette[colour * 3 + 1] != green ||
            palette[colour * 3 + 2] != blue) {
            return false;
        }
    }
    return true;
}

std::string cellsRead(std::size_t read, std::size_t wanted) {
    return std::to_string(read) + " of its " + std::to_string(wanted) + " cells";
}

// Halving the size rounds down, so an odd last byte never makes a cell, and data beyond cellCount
// is ignored. When the data is short, the cells that are there are still put before the failure is
// reported.
bool readPlainImage(std::span<const uint8_t> data, std::size_t cellCount, CellStream& stream,
                    std::string& error) {
    const std::size_t available = data.size() / 2;
    const std::size_t count = std::min(available, cellCount);
    for (std::size_t cell = 0; cell < count; ++cell) {
        stream.put(data[cell * 2], data[cell * 2 + 1]);
    }
    if (count < cellCount) {
        error = "the XBin's image data ends after " + cellsRead(count, cellCount);
        return false;
    }
    return true;
}

// Progress is counted over the whole image, not per row, so a run may carry on from one row into
// the next. As an example, the bytes 0xC4 0x41 0x07 are kind 3 with length 4 + 1 = 5: five cells
// of character 0x41 in attribute 0x07.
bool readCompressedImage(std::span<const uint8_t> data, std::size_t cellCount,
                         CellStream& stream, std::string& error) {
    std::size_t position = 0;
    // A run may reach past the last cell; what lies beyond is not drawn.
    const auto put = [&](uint8_t character, uint8_t attribute) {
        if (stream.count() < cellCount) {
            stream.put(character, attribute);
        }
    };
    bool truncated = false;
    while (stream.count() < cellCount && !truncated) {
        if (position >= data.size()) {
            truncated = true;
            break;
        }
        const uint8_t control = data[position++];
        const auto kind = static_cast<RunKind>(control >> kRunKindShift);
        const std::size_t length = (control & kRunLengthMask) + 1U;
        // Counted after the control byte but before any byte of the run's own data, which is why
        // the single-repeat case below subtracts one more for its shared byte.
        const std::size_t remaining = data.size() - position;
        switch (kind) {
            case RunKind::Plain: {
                const std::size_t whole = std::min(length, remaining / 2);
                for (std::size_t cell = 0; cell < whole; ++cell) {
                    put(data[position + cell * 2], data[position + cell * 2 + 1]);
                }
                position += whole * 2;
                truncated = whole < length;
                break;
            }
            case RunKind::SameCharacter:
            case RunKind::SameAttribute: {
                // Without this test, remaining - 1 would wrap round to a huge unsigned number. The
                // break leaves only the switch; the truncated flag is what ends the loop.
                if (remaining < 1) {
                    truncated = true;
                    break;
                }
                const uint8_t same = data[position++];
                const std::size_t whole = std::min(length, remaining - 1);
                for (std::size_t cell = 0; cell < whole; ++cell) {
                    const uint8_t other = data[position + cell];
                    if (kind == RunKind::SameCharacter) {
                        put(same, other);
                    } else {
                        put(other, same);
                    }
                }
                position += whole;
                truncated = whole < length;
                break;
            }
            case RunKind::SameCell: {
                if (remaining < 2) {
                    truncated = true;
                    break;
                }
                const uint8_t character = data[position];
                const uint8_t attribute = data[position + 1];
                position += 2;
                for (std::size_t cell = 0; cell < length; ++cell) {
                    put(character, attribute);
                }
                break;
            }
        }
    }
    // A run cut short is no error if the cells it did hold completed the image: with 3 cells
    // missing, a run of 10 that has data for 4 still succeeds.
    if (truncated && stream.count() < cellCount) {
        error = "the XBin's compressed image data ends after " +
                cellsRead(stream.count(), cellCount);
        return false;
    }
    return true;
}

}  // namespace

bool looksLikeXBin(std::span<const uint8_t> bytes) {
    return bytes.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), bytes.begin());
}

bool readXBin(std::span<const uint8_t> bytes, XBinParts parts, XBinContents& contents,
              std::string& error, std::size_t firstColumn) {
    if (!looksLikeXBin(bytes)) {
        error = "not an XBin file (it does not start with \"XBIN\" and Ctrl-Z)";
        return false;
    }
    // The fixed-offset reads below depend on this check, and it keeps every later bytes.size() -
    // position from going below zero.
    if (bytes.size() < kXBinHeaderBytes) {
        error = "the file ends inside the XBin header (" + std::to_string(bytes.size()) + " of " +
                std::to_string(kXBinHeaderBytes) + " bytes)";
        return false;
    }
    XBinContents read;
    XBinHeader& header = read.header;
    header.width = readWord(bytes, kWidthAt);
    header.height = readWord(bytes, kHeightAt);
    header.fontHeight = bytes[kFontHeightAt];
    const uint8_t flags = bytes[kFlagsAt];
    header.hasPalette = (flags & kFlagPalette) != 0;
    header.hasFont = (flags & kFlagFont) != 0;
    header.compressed = (flags & kFlagCompressed) != 0;
    header.nonBlink = (flags & kFlagNonBlink) != 0;
    header.has512Characters = (flags & kFlag512Characters) != 0;
    std::size_t position = kXBinHeaderBytes;

    if (header.hasPalette) {
        if (bytes.size() - position < kPaletteBytes) {
            error = "the file ends inside the XBin palette (" +
                    std::to_string(bytes.size() - position) + " of " +
                    std::to_string(kPaletteBytes) + " bytes)";
            return false;
        }
        // Judged on the raw bytes, before the loop below masks them to six bits.
        read.paletteIsStandard = isStandardPalette(bytes.subspan(position, kPaletteBytes));
        std::array<uint8_t, kPaletteBytes> palette{};
        for (std::size_t i = 0; i < kPaletteBytes; ++i) {
            const uint8_t value = bytes[position + i];
            palette[i] = static_cast<uint8_t>(value & kDacValueBits);
            read.paletteValuesOver63 += value > kDacValueBits ? 1U : 0U;
        }
        read.palette = palette;
        position += kPaletteBytes;
    }
    if (header.hasFont) {
        // The height matters only when a font follows; without the font flag any value is
        // accepted.
        if (header.fontHeight == 0 || header.fontHeight > kXBinLargestFontHeight) {
            error = "the XBin's font has glyphs " + std::to_string(header.fontHeight) +
                    " lines high; a font's are 1 to " + std::to_string(kXBinLargestFontHeight);
            return false;
        }
        // Both halves of a 512-character font must be present and are stepped over, though only
        // the first is kept. At 16 lines that is 8192 bytes passed and 4096 stored; stepping by
        // 4096 would read the second half as image data.
        const std::size_t glyphs = header.has512Characters ? 2 * kFontGlyphs : kFontGlyphs;
        const std::size_t fontBytes = glyphs * header.fontHeight;
        if (bytes.size() - position < fontBytes) {
            error = "the file ends inside the XBin font (" +
                    std::to_string(bytes.size() - position) + " of " + std::to_string(fontBytes) +
                    " bytes)";
            return false;
        }
        const auto fontStart = bytes.begin() + static_cast<std::ptrdiff_t>(position);
        read.fontGlyphs.assign(fontStart, fontStart + static_cast<std::ptrdiff_t>(kFontGlyphs * header.fontHeight));
        if (header.fontHeight == kBlockGlyphHeight) {
            FontImage font{};
            std::copy_n(fontStart, font.size(), font.begin());
            read.font = font;
        }
        position += fontBytes;
    }

    // With FontOnly the image is never looked at, so a file whose image data is cut short is still
    // accepted.
    if (parts == XBinParts::Everything) {
        read.canvas = ArtCanvas(firstColumn);
        // Widened before multiplying, since 65535 x 65535 would overflow the int that two 16-bit
        // values are promoted to. A zero width or height gives no cells: the stream is not made
        // and the canvas stays as constructed.
        const std::size_t cellCount = std::size_t{header.width} * header.height;
        if (cellCount > 0) {
            CellStream stream(read.canvas, header.width);
            const std::span<const uint8_t> data = bytes.subspan(position);
            const bool ok = header.compressed ? readCompressedImage(data, cellCount, stream, error)
                                              : readPlainImage(data, cellCount, stream, error);
            if (!ok) {
                return false;
            }
        }
        if (header.has512Characters) {
            const std::vector<uint8_t>& cells = read.canvas.cells();
            // Attributes sit at the odd indices, after their characters. The count covers the
            // canvas's cells, not image columns left outside it.
            for (std::size_t at = 1; at < cells.size(); at += 2) {
                read.secondFontCells += (cells[at] & kSecondFontBit) != 0 ? 1U : 0U;
            }
        }
    }
    contents = std::move(read);
    return true;
}

}  // namespace author
