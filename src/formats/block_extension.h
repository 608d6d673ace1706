#pragma once

// The block's extension: what an extended block carries beyond the
// standard block's 38,101 bytes, and the one reader of it. An extended
// block is the standard block followed at once by the extension:
//
//   0  signature "TSEX"
//   4  version, a 16-bit word (1)
//   6  length: the bytes that follow these 10, a 32-bit word
//  10  the size of the fields before the cells, a 16-bit word (4 in version 1)
//  12  the tall screen's rows, a 16-bit word: 26 or more, or 0 for none (the
//      standard screen image is then the whole art, and the extension carries
//      only its options)
//  14  the self-scroll speed: 0, the art waits for keys; else the art
//      scrolls by itself from top to bottom once, at this many sixteenths
//      of a scan line a frame
//  15  flags: bit 0, the song starts again whenever it ends while the player
//      waits at the prompt; the other bits 0
//  16  the cells, 80 to a row, character then attribute, as the standard
//      screen image's
//
// Every word is little-endian. The length covers the fields and the cells
// exactly: a reader takes nothing past it and refuses a length that is
// longer than what is there. The standard screen image holds the tall
// screen's first 25 rows, so a reader that knows only the standard block
// shows the top of the piece. Freestanding: it includes nothing but
// <stdint.h>.

#include <stdint.h>

namespace formats::extension {

constexpr uint8_t kSignature[4] = {'T', 'S', 'E', 'X'};
constexpr uint16_t kVersion1 = 1;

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

constexpr uint16_t kColumns = 80;
constexpr uint16_t kBytesPerRow = kColumns * 2;
// A tall screen is taller than the display's 25 rows.
constexpr uint16_t kDisplayRows = 25;
constexpr uint16_t kMinimumRows = kDisplayRows + 1;
constexpr uint16_t kMaximumRows = 65535;
// The largest extension there is: version 1's header and fields, and a
// tall screen of the most rows a header can give.
constexpr uint32_t kLargestSize = kCellsAtVersion1 + uint32_t{kMaximumRows} * kBytesPerRow;

constexpr uint16_t kNoTallScreen = 0;
constexpr uint8_t kLoopSong = 0x01;
constexpr uint8_t kKnownFlags = kLoopSong;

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
    LengthMismatch,  // the length is not the fields and the cells exactly
    TrailingBytes,   // bytes past the length
};

// What an extension describes: its tall screen (no rows when it has none;
// cellsAt is its cells' offset from the extension's start) and its flags.
struct TallScreen {
    uint16_t rows = 0;
    uint8_t selfScroll = kSelfScrollOff;
    uint8_t flags = 0;
    uint32_t cellsAt = 0;
    uint32_t cellsSize = 0;
};

constexpr bool hasTallScreen(const TallScreen& screen) { return screen.rows != kNoTallScreen; }
constexpr bool loopsSong(const TallScreen& screen) { return (screen.flags & kLoopSong) != 0; }

constexpr uint16_t word16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
constexpr uint32_t word32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Reads the header and fields at the front of `available` bytes of an
// extension of `size` bytes in all (the bytes after the standard block);
// `available` may be less than `size`, but at least kCellsAtVersion1 when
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
    if (word16(bytes + kVersionAt) != kVersion1) {
        return Check::UnknownVersion;
    }
    const uint32_t length = word32(bytes + kLengthAt);
    if (length > size - kHeaderSize) {
        return Check::Truncated;
    }
    if (length < kCellsAtVersion1 - kHeaderSize || available < kCellsAtVersion1) {
        return Check::Truncated;
    }
    if (word16(bytes + kFieldsSizeAt) != kFieldsSizeVersion1) {
        return Check::BadFieldsSize;
    }
    const uint16_t rows = word16(bytes + kRowsAt);
    if (rows != kNoTallScreen && rows < kMinimumRows) {
        return Check::TooFewRows;
    }
    if ((bytes[kFlagsAt] & ~kKnownFlags) != 0) {
        return Check::UnknownFlags;
    }
    const uint32_t cellsSize = static_cast<uint32_t>(rows) * kBytesPerRow;
    if (length != kCellsAtVersion1 - kHeaderSize + cellsSize) {
        return Check::LengthMismatch;
    }
    if (size - kHeaderSize != length) {
        return Check::TrailingBytes;
    }
    screen.rows = rows;
    screen.selfScroll = bytes[kSelfScrollAt];
    screen.flags = bytes[kFlagsAt];
    screen.cellsAt = kCellsAtVersion1;
    screen.cellsSize = cellsSize;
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
    case Check::LengthMismatch: return "the extension's length is not that of its fields and cells";
    case Check::TrailingBytes: return "bytes follow the extension's length";
    }
    return "an extension this program cannot read";
}

}  // namespace formats::extension
