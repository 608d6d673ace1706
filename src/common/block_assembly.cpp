/*
 * Assembles fixed-size blocks and their variable-size extensions in memory, and finds an extension
 * again at the end of an executable. buildBlock lays filler first and places the parts over it,
 * while placeBlockParts alone changes a block that already has contents. buildExtension writes the
 * layout that readExtension hands to the format's reader, and appendExtensionWithTrailer puts such
 * bytes where findCarriedExtension looks for them, from the end of the file backwards. Nothing is
 * shared between calls. The builders check their parts before touching the caller's output, so a
 * refusal leaves that output as it was.
 */
#include "common/block_assembly.h"

#include <algorithm>
#include <iterator>

#include "formats/block_extension.h"

namespace common {

namespace {

namespace extension = formats::extension;

std::span<uint8_t> area(BlockBytes& block, uint16_t offset, uint16_t size) {
    return std::span<uint8_t>(block).subspan(offset, size);
}

// Low byte first, whatever the host's own order: 0x1234 is appended as 34 12. appendWord32 builds
// on this with the low half first, so 0x12345678 becomes 78 56 34 12.
void appendWord16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void appendWord32(std::vector<uint8_t>& bytes, uint32_t value) {
    appendWord16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    appendWord16(bytes, static_cast<uint16_t>(value >> 16));
}

}  // namespace

BlockBytes blockOfFiller() {
    BlockBytes block{};
    const std::span<uint8_t> font = area(block, formats::kFontImageOffset, formats::kFontImageSize);
    std::fill(font.begin(), font.end(), formats::kFontFiller);
    // Goes over the start of the fill just made, so it must come after it.
    std::copy(std::begin(formats::kFontFillerStart), std::end(formats::kFontFillerStart), font.begin());
    const std::span<uint8_t> music = area(block, formats::kMusicAreaOffset, formats::kMusicAreaSize);
    std::fill(music.begin(), music.end(), formats::kMusicFiller);
    return block;
}

// Every size is checked before the first copy, because the copies go to fixed offsets and trust
// these lengths. A check added after a copy would break the promise that a refused call leaves the
// block untouched.
bool placeBlockParts(const BlockParts& parts, BlockBytes& block, std::string& error) {
    if (parts.screen.size() != formats::kScreenImageSize) {
        error = "the screen image has " + std::to_string(parts.screen.size()) + " bytes; it needs " +
                std::to_string(formats::kScreenImageSize);
        return false;
    }
    if (parts.font && parts.font->size() != formats::kFontImageSize) {
        error = "the font has " + std::to_string(parts.font->size()) + " bytes; it needs " +
                std::to_string(formats::kFontImageSize);
        return false;
    }
    if (parts.song && parts.song->empty()) {
        error = "the song is empty";
        return false;
    }
    if (parts.song && parts.song->size() > formats::kMusicAreaSize) {
        error = "the song has " + std::to_string(parts.song->size()) + " bytes; at most " +
                std::to_string(formats::kMusicAreaSize) + " fit in the block";
        return false;
    }

    std::copy(parts.screen.begin(), parts.screen.end(), block.begin() + formats::kScreenImageOffset);
    std::copy(parts.options.begin(), parts.options.end(), block.begin() + formats::kOptionsOffset);
    if (parts.font) {
        std::copy(parts.font->begin(), parts.font->end(), block.begin() + formats::kFontImageOffset);
    }
    if (parts.song) {
        const std::span<uint8_t> music = area(block, formats::kMusicAreaOffset, formats::kMusicAreaSize);
        // The whole area is refilled before the song goes in. The block may already hold a longer
        // song, whose tail would otherwise stay behind the new one. A song as large as the area
        // leaves no filler after it.
        std::fill(music.begin(), music.end(), formats::kMusicFiller);
        std::copy(parts.song->begin(), parts.song->end(), music.begin());
    }
    return true;
}

bool buildBlock(const BlockParts& parts, BlockBytes& block, std::string& error) {
    // Built in a local block, so the caller's is replaced only once the parts have been accepted.
    BlockBytes built = blockOfFiller();
    if (!placeBlockParts(parts, built, error)) {
        return false;
    }
    block = built;
    return true;
}

std::vector<uint8_t> extendedBlockBytes(const ExtendedBlock& extended) {
    std::vector<uint8_t> bytes(extended.block.begin(), extended.block.end());
    bytes.insert(bytes.end(), extended.extension.begin(), extended.extension.end());
    return bytes;
}

extension::Check readExtension(std::span<const uint8_t> bytes, extension::TallScreen& screen) {
    // Tested on the full length, before it is narrowed to 32 bits below; a longer span could
    // otherwise wrap round to a small size and be read as if it were short.
    if (bytes.size() > extension::kLargestSize) {
        return extension::Check::TrailingBytes;
    }
    const auto size = static_cast<uint32_t>(bytes.size());
    return extension::readTallScreen(bytes.data(), size, size, screen);
}

// One such request is enough to need version 2. A palette counts by being present, whatever its
// colours are.
bool asksForMoreThanTheBlock(const ArtDisplay& display) {
    return display.iceColours || display.eightDotCells || display.palette.has_value() ||
           display.fontHeight != extension::kBlockFont;
}

namespace {

bool checkArtDisplay(const ArtDisplay& display, std::string& error) {
    if (display.fontHeight > extension::kLargestFontHeight) {
        error = "the font is " + std::to_string(display.fontHeight) + " scan lines high; cells hold 1 to " +
                std::to_string(extension::kLargestFontHeight);
        return false;
    }
    // The font's length must agree exactly with its height: at 16 lines, 256 glyphs take 16 * 256
    // = 4096 bytes. A height without its glyphs, or glyphs without their height, is refused.
    const std::size_t fontSize = std::size_t{display.fontHeight} * extension::kGlyphCount;
    if (display.font.size() != fontSize) {
        error = "the font has " + std::to_string(display.font.size()) + " bytes, not the " + std::to_string(fontSize) +
                " of 256 glyphs " + std::to_string(display.fontHeight) + " lines high";
        return false;
    }
    if (display.palette) {
        for (const uint8_t component : *display.palette) {
            if (component > extension::kLargestDacValue) {
                error = "the palette holds a colour component of " + std::to_string(component) +
                        "; the DAC takes 0 to 63";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Validates everything, picks the version, then appends the fields strictly in the order of the
// format. The appends carry no offsets, so moving one shifts all that follow it.
bool buildExtension(const TallScreenParts& parts, std::vector<uint8_t>& built, std::string& error) {
    if (parts.cells.size() % extension::kBytesPerRow != 0) {
        error = "the tall screen has " + std::to_string(parts.cells.size()) + " bytes of cells, not whole rows of " +
                std::to_string(extension::kBytesPerRow);
        return false;
    }
    const std::size_t rows = parts.cells.size() / extension::kBytesPerRow;
    // No cells at all gives 0 rows, the case of an extension without a tall screen, which is let
    // past the minimum. With 160 bytes to a row, 16000 bytes are 100 rows, and 16001 have already
    // been refused above.
    if (rows != extension::kNoTallScreen && (rows < extension::kMinimumRows || rows > extension::kMaximumRows)) {
        error = "the tall screen has " + std::to_string(rows) + " rows; an extension holds " +
                std::to_string(extension::kMinimumRows) + " to " + std::to_string(extension::kMaximumRows);
        return false;
    }
    const ArtDisplay& display = parts.display;
    if (!checkArtDisplay(display, error)) {
        return false;
    }
    if (parts.record.size() > extension::kLargestRecordSize) {
        error = "the art's record has " + std::to_string(parts.record.size()) + " bytes; a SAUCE record has at most " +
                std::to_string(extension::kLargestRecordSize);
        return false;
    }
    // A record forces version 2 even when the display asks for nothing, since only that layout has
    // a field for the record's size.
    const bool version2 = asksForMoreThanTheBlock(display) || !parts.record.empty();
    const uint16_t fieldsEnd = version2 ? extension::kFontAtVersion2 : extension::kCellsAtVersion1;
    uint8_t flags = parts.loopSong ? extension::kLoopSong : uint8_t{0};
    if (display.iceColours) {
        flags |= extension::kIceColours;
    }
    if (display.palette) {
        flags |= extension::kOwnPalette;
    }
    if (display.eightDotCells) {
        flags |= extension::kEightDotCells;
    }
    std::vector<uint8_t> bytes(std::begin(extension::kSignature), std::end(extension::kSignature));
    appendWord16(bytes, version2 ? extension::kVersion2 : extension::kVersion1);
    // The size counts what follows the header: the remaining fixed fields, then font, cells and
    // record. fieldsEnd is measured from the start of the extension, hence the header is taken
    // off. It has to match the bytes appended below, so a new field must be counted here too.
    appendWord32(bytes, static_cast<uint32_t>(fieldsEnd - extension::kHeaderSize + display.font.size() +
                                              parts.cells.size() + parts.record.size()));
    appendWord16(bytes, version2 ? extension::kFieldsSizeVersion2 : extension::kFieldsSizeVersion1);
    appendWord16(bytes, static_cast<uint16_t>(rows));
    bytes.push_back(parts.selfScroll);
    bytes.push_back(flags);
    if (version2) {
        bytes.push_back(display.fontHeight);
        // The palette's place is filled even when there is none, with zeros, so that the later
        // fields keep their offsets. The kOwnPalette flag tells the two cases apart.
        std::array<uint8_t, extension::kPaletteSize> palette{};
        if (display.palette) {
            palette = *display.palette;
        }
        bytes.insert(bytes.end(), palette.begin(), palette.end());
        appendWord16(bytes, static_cast<uint16_t>(parts.record.size()));
        bytes.insert(bytes.end(), display.font.begin(), display.font.end());
    }
    bytes.insert(bytes.end(), parts.cells.begin(), parts.cells.end());
    bytes.insert(bytes.end(), parts.record.begin(), parts.record.end());
    built = std::move(bytes);
    return true;
}

// `carried` must not view `executable` itself: the insertion may move the vector's storage and
// leave the span dangling. The size goes after the extension and before the signature, so that it
// can be found from the end.
void appendExtensionWithTrailer(std::vector<uint8_t>& executable, std::span<const uint8_t> carried) {
    executable.insert(executable.end(), carried.begin(), carried.end());
    appendWord32(executable, static_cast<uint32_t>(carried.size()));
    executable.insert(executable.end(), std::begin(extension::kTrailerSignature), std::end(extension::kTrailerSignature));
}

bool findCarriedExtension(std::span<const uint8_t> executable, CarriedExtension& carried, std::string& error) {
    // Set before any test, so both a file without a trailer and a refused one report the whole
    // file as the executable, with no extension.
    carried = CarriedExtension{executable.size(), {}};
    if (executable.size() < extension::kTrailerSize) {
        return true;
    }
    const std::span<const uint8_t> trailer = executable.last(extension::kTrailerSize);
    if (!std::equal(std::begin(extension::kTrailerSignature), std::end(extension::kTrailerSignature),
                    trailer.begin() + extension::kTrailerSignatureAt)) {
        return true;
    }
    // The file's length is capped rather than cut to 32 bits: a file just over 4 GiB would
    // otherwise look tiny, and a true trailer would be refused.
    const uint32_t size = extension::readTrailer(trailer.data(), static_cast<uint32_t>(std::min<std::size_t>(
                                                                      executable.size(), UINT32_MAX)));
    if (size == 0) {
        error = "its extension's trailer gives a size of " +
                std::to_string(extension::word32(trailer.data() + extension::kTrailerSizeAt)) +
                " bytes, more than the file holds before it (or none)";
        return false;
    }
    // Counted back from the end: in a file of 1312 bytes with a 12-byte trailer giving 300, the
    // extension starts at 1312 - 12 - 300 = 1000, which is also the executable's own size.
    const std::size_t start = executable.size() - extension::kTrailerSize - size;
    const std::span<const uint8_t> bytes = executable.subspan(start, size);
    extension::TallScreen screen;
    const extension::Check check = readExtension(bytes, screen);
    if (check != extension::Check::Valid) {
        error = std::string("the extension its trailer gives does not read: ") + extension::describe(check);
        return false;
    }
    // The extension is a view into `executable`, not a copy, so it is usable only while those
    // bytes stay in place.
    carried = CarriedExtension{start, bytes};
    return true;
}

}  // namespace common
