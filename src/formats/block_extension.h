#pragma once

// The block's extension: what an extended block carries beyond the
// standard block's 38,101 bytes, and the one reader of it. An extended
// block is the standard block followed at once by the extension:
//
//   0  signature "TSEX"
//   4  version, a 16-bit word: 1, or 2 for an extension that also says how
//      the art is shown
//   6  length: the bytes that follow these 10, a 32-bit word
//  10  the size of the fields before the font and the cells, a 16-bit word
//      (4 in version 1, 55 in version 2)
//  12  the tall screen's rows, a 16-bit word: 26 or more, or 0 for none (the
//      standard screen image is then the whole art, and the extension carries
//      only its options)
//  14  the self-scroll speed: 0, the art waits for keys; else the art
//      scrolls by itself from top to bottom once, at this many sixteenths
//      of a scan line a frame
//  15  flags: bit 0, the song starts again whenever it ends while the player
//      waits at the prompt; in version 2 also bit 1, iCE colours (attribute
//      bit 7 selects a bright background rather than blink), bit 2, the
//      palette field holds the art's own colours, bit 3, cells 8 dots wide
//      rather than 9; the other bits 0
// Version 2 only:
//  16  the font's height: 0, the block's own font as the standard block shows
//      it; 1 to 32, the extension carries a font of that many scan lines a
//      glyph, and the cells are that high (the display then holds 400 / height
//      rows: 50 of 8 lines, 28 of 14)
//  17  the palette: 16 colours of red, green, blue, each 0 to 63, for the
//      attribute's colours 0 to 15 (all zero when bit 2 is clear)
//  65  the size of the art's record, a 16-bit word: the SAUCE record the
//      art came with (its comment block too), 0 for none
//  67  the font, when it has a height: 256 glyphs of that many bytes, the
//      top line first
// Then the cells, 80 to a row, character then attribute, as the standard
// screen image's, and in version 2 the art's record last: what the player
// never reads, kept so the art can be given back as it came.
//
// Every word is little-endian. The length covers the fields, the font and
// the cells exactly: a reader takes nothing past it and refuses a length
// that is longer than what is there. The standard screen image holds the
// tall screen's first 25 rows, so a reader that knows only the standard
// block shows the top of the piece. Freestanding: it includes nothing but
// <stdint.h>.

#include <stdint.h>

namespace formats::extension {

constexpr uint8_t kSignature[4] = {'T', 'S', 'E', 'X'};
constexpr uint16_t kVersion1 = 1;
constexpr uint16_t kVersion2 = 2;

constexpr uint16_t kSignatureAt = 0;
constexpr uint16_t kVersionAt = 4;
constexpr uint16_t kLengthAt = 6;
constexpr uint16_t kHeaderSize = 10;
constexpr uint16_t kFieldsSizeAt = 10;
constexpr uint16_t kRowsAt = 12;
constexpr uint16_t kSelfScrollAt = 14;
constexpr uint16_t kFlagsAt = 15;
constexpr uint16_t kFieldsSizeVersion1 = 4;
constexpr uint16_t kCellsAtVersion1 = 16;
static_assert(kCellsAtVersion1 == kHeaderSize + 2 + kFieldsSizeVersion1);
constexpr uint16_t kFontHeightAt = 16;
constexpr uint16_t kPaletteAt = 17;
constexpr uint16_t kPaletteColours = 16;
constexpr uint16_t kPaletteSize = kPaletteColours * 3;
constexpr uint16_t kRecordSizeAt = kPaletteAt + kPaletteSize;
constexpr uint16_t kFieldsSizeVersion2 = 55;
constexpr uint16_t kFontAtVersion2 = kHeaderSize + 2 + kFieldsSizeVersion2;
static_assert(kFontAtVersion2 == kRecordSizeAt + 2);
// The bytes a reader needs at hand to read the fields of any version.
constexpr uint16_t kLargestFieldsEnd = kFontAtVersion2;
constexpr uint8_t kLargestDacValue = 63;
constexpr uint16_t kGlyphCount = 256;
constexpr uint8_t kBlockFont = 0;  // the font's height: none of its own
constexpr uint8_t kLargestFontHeight = 32;

constexpr uint16_t kColumns = 80;
constexpr uint16_t kBytesPerRow = kColumns * 2;
// A tall screen is taller than the display's 25 rows.
constexpr uint16_t kDisplayRows = 25;
constexpr uint16_t kMinimumRows = kDisplayRows + 1;
constexpr uint16_t kMaximumRows = 65535;
// The largest record a field gives: SAUCE's comment block at its longest
// (255 lines of 64 bytes after "COMNT") and its 128-byte record, with the
// end-of-file mark before them.
constexpr uint16_t kLargestRecordSize = 1 + 5 + 255 * 64 + 128;
// The largest extension there is: version 2's header and fields, its
// tallest font, a tall screen of the most rows a header can give, and the
// largest record.
constexpr uint32_t kLargestSize = kFontAtVersion2 + uint32_t{kGlyphCount} * kLargestFontHeight +
                                  uint32_t{kMaximumRows} * kBytesPerRow + kLargestRecordSize;

constexpr uint16_t kNoTallScreen = 0;
constexpr uint8_t kLoopSong = 0x01;
constexpr uint8_t kIceColours = 0x02;
constexpr uint8_t kOwnPalette = 0x04;
constexpr uint8_t kEightDotCells = 0x08;
constexpr uint8_t kKnownFlagsVersion1 = kLoopSong;
constexpr uint8_t kKnownFlagsVersion2 = kLoopSong | kIceColours | kOwnPalette | kEightDotCells;

// Self-scroll speeds are sixteenths of a scan line a frame: 16 is one scan
// line a frame, 4.4 rows a second at 70.086 frames a second.
constexpr uint8_t kSelfScrollOff = 0;
constexpr uint8_t kSixteenthsPerScanLine = 16;

// What a reader makes of the bytes after a standard block.
enum class Check : uint8_t {
    Valid,
    Absent,          // no bytes at all: a standard block
    Truncated,       // fewer bytes than the header or its length says
    BadSignature,
    UnknownVersion,
    BadFieldsSize,   // not the version's size
    TooFewRows,      // 1 to 25: the standard screen image holds that
    UnknownFlags,    // a flag this version does not define
    BadFontHeight,   // over 32 scan lines
    BadPalette,      // a colour component over 63, or colours without the flag
    BadRecordSize,   // a record larger than SAUCE's largest
    LengthMismatch,  // the length is not the fields and the cells exactly
    TrailingBytes,   // bytes past the length
};

// What an extension describes: its tall screen (no rows when it has none;
// cellsAt is its cells' offset from the extension's start), its flags, and
// how the art is shown (version 2; a version 1 extension reads as the
// standard block's showing: blink, the colours found, 9 dots, the block's
// font). paletteAt and fontAt are offsets from the extension's start too.
struct TallScreen {
    uint16_t version = 0;
    uint16_t rows = 0;
    uint8_t selfScroll = kSelfScrollOff;
    uint8_t flags = 0;
    uint8_t fontHeight = kBlockFont;
    uint32_t paletteAt = 0;
    uint32_t fontAt = 0;
    uint32_t fontSize = 0;
    uint32_t cellsAt = 0;
    uint32_t cellsSize = 0;
    uint32_t recordAt = 0;
    uint32_t recordSize = 0;
};

constexpr bool hasTallScreen(const TallScreen& screen) { return screen.rows != kNoTallScreen; }
constexpr bool loopsSong(const TallScreen& screen) { return (screen.flags & kLoopSong) != 0; }
constexpr bool iceColours(const TallScreen& screen) { return (screen.flags & kIceColours) != 0; }
constexpr bool hasOwnPalette(const TallScreen& screen) { return (screen.flags & kOwnPalette) != 0; }
constexpr bool eightDotCells(const TallScreen& screen) { return (screen.flags & kEightDotCells) != 0; }
constexpr bool hasOwnFont(const TallScreen& screen) { return screen.fontHeight != kBlockFont; }
// The rows a display of 400 scan lines holds in cells of a font's height:
// 25 of the block's font.
constexpr uint16_t displayRowsFor(uint8_t fontHeight) {
    return fontHeight == kBlockFont ? kDisplayRows : static_cast<uint16_t>(400 / fontHeight);
}

constexpr uint16_t word16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
constexpr uint32_t word32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Reads the header and fields at the front of `available` bytes of an
// extension of `size` bytes in all (the bytes after the standard block);
// `available` may be less than `size`, but at least kLargestFieldsEnd when
// `size` is. Every field is checked against `size` before it is used.
constexpr Check readTallScreen(const uint8_t* bytes, uint32_t available, uint32_t size, TallScreen& screen) {
    if (size == 0) {
        return Check::Absent;
    }
    if (size < kHeaderSize || available < kHeaderSize) {
        return Check::Truncated;
    }
    for (uint16_t i = 0; i < sizeof kSignature; ++i) {
        if (bytes[kSignatureAt + i] != kSignature[i]) {
            return Check::BadSignature;
        }
    }
    const uint16_t version = word16(bytes + kVersionAt);
    if (version != kVersion1 && version != kVersion2) {
        return Check::UnknownVersion;
    }
    const uint16_t fieldsEnd = version == kVersion1 ? kCellsAtVersion1 : kFontAtVersion2;
    const uint32_t length = word32(bytes + kLengthAt);
    if (length > size - kHeaderSize) {
        return Check::Truncated;
    }
    if (length < uint32_t{fieldsEnd} - kHeaderSize || available < fieldsEnd) {
        return Check::Truncated;
    }
    if (word16(bytes + kFieldsSizeAt) != (version == kVersion1 ? kFieldsSizeVersion1 : kFieldsSizeVersion2)) {
        return Check::BadFieldsSize;
    }
    const uint16_t rows = word16(bytes + kRowsAt);
    if (rows != kNoTallScreen && rows < kMinimumRows) {
        return Check::TooFewRows;
    }
    const uint8_t flags = bytes[kFlagsAt];
    if ((flags & ~(version == kVersion1 ? kKnownFlagsVersion1 : kKnownFlagsVersion2)) != 0) {
        return Check::UnknownFlags;
    }
    uint8_t fontHeight = kBlockFont;
    uint16_t recordSize = 0;
    if (version == kVersion2) {
        fontHeight = bytes[kFontHeightAt];
        if (fontHeight > kLargestFontHeight) {
            return Check::BadFontHeight;
        }
        for (uint16_t i = 0; i < kPaletteSize; ++i) {
            const uint8_t component = bytes[kPaletteAt + i];
            if (component > kLargestDacValue || ((flags & kOwnPalette) == 0 && component != 0)) {
                return Check::BadPalette;
            }
        }
        recordSize = word16(bytes + kRecordSizeAt);
        if (recordSize > kLargestRecordSize) {
            return Check::BadRecordSize;
        }
    }
    const uint32_t fontSize = uint32_t{fontHeight} * kGlyphCount;
    const uint32_t cellsSize = static_cast<uint32_t>(rows) * kBytesPerRow;
    if (length != fieldsEnd - kHeaderSize + fontSize + cellsSize + recordSize) {
        return Check::LengthMismatch;
    }
    if (size - kHeaderSize != length) {
        return Check::TrailingBytes;
    }
    screen.version = version;
    screen.rows = rows;
    screen.selfScroll = bytes[kSelfScrollAt];
    screen.flags = flags;
    screen.fontHeight = fontHeight;
    screen.paletteAt = version == kVersion2 ? kPaletteAt : 0;
    screen.fontAt = version == kVersion2 ? kFontAtVersion2 : 0;
    screen.fontSize = fontSize;
    screen.cellsAt = fieldsEnd + fontSize;
    screen.cellsSize = cellsSize;
    screen.recordAt = screen.cellsAt + cellsSize;
    screen.recordSize = recordSize;
    return Check::Valid;
}

// An executable carries its extension at the end of its file, after
// everything its loader loads, followed by a trailer: the extension's size
// (a 32-bit word) and this signature. A program finds the trailer in its
// file's last 12 bytes and the extension just before it.
constexpr uint8_t kTrailerSignature[8] = {'T', 'S', 'E', 'X', 'T', 'A', 'I', 'L'};
constexpr uint16_t kTrailerSizeAt = 0;
constexpr uint16_t kTrailerSignatureAt = 4;
constexpr uint16_t kTrailerSize = 12;

// The extension's size a trailer gives, or 0 when the bytes are no
// trailer or give more than the `fileSize` bytes before it hold.
constexpr uint32_t readTrailer(const uint8_t* trailer, uint32_t fileSize) {
    for (uint16_t i = 0; i < sizeof kTrailerSignature; ++i) {
        if (trailer[kTrailerSignatureAt + i] != kTrailerSignature[i]) {
            return 0;
        }
    }
    const uint32_t size = word32(trailer + kTrailerSizeAt);
    return fileSize < kTrailerSize || size > fileSize - kTrailerSize ? 0 : size;
}

// The words for each verdict, for messages.
constexpr const char* describe(Check check) {
    switch (check) {
    case Check::Valid: return "a valid extension";
    case Check::Absent: return "no extension";
    case Check::Truncated: return "the extension ends before its header or its length says";
    case Check::BadSignature: return "the bytes after the block do not start with the extension's signature \"TSEX\"";
    case Check::UnknownVersion: return "the extension is of a version this program does not know";
    case Check::BadFieldsSize: return "the extension's fields are not the size its version gives";
    case Check::TooFewRows: return "the extension's tall screen has 25 rows or fewer";
    case Check::UnknownFlags: return "the extension sets a flag this program does not know";
    case Check::BadFontHeight: return "the extension's font is more than 32 scan lines high";
    case Check::BadPalette: return "the extension's palette holds a colour the DAC cannot show, or colours it does not use";
    case Check::BadRecordSize: return "the extension's record of the art is larger than a SAUCE record can be";
    case Check::LengthMismatch: return "the extension's length is not that of its fields and cells";
    case Check::TrailingBytes: return "bytes follow the extension's length";
    }
    return "an extension this program cannot read";
}

}  // namespace formats::extension
