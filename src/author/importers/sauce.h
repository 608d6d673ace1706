#pragma once

// SAUCE, the record the art scene appends to its files to say who made them
// and how to show them. A file with one ends in: its own data, usually a
// Ctrl-Z (0x1A) end-of-file marker, an optional comment block ("COMNT" and
// then 64-byte lines) and the 128-byte record itself, which starts with
// "SAUCE00".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace author {

struct SauceRecord {
    // The text fields, each byte read as code page 437 and written here as
    // UTF-8, without the spaces and NULs that pad them.
    std::string title, author, group;
    std::string date;  // CCYYMMDD, as the record gives it
    uint8_t dataType = 0;  // 1 character (ANSI, text), 5 binary text, 6 XBin, ...
    uint8_t fileType = 0;  // for binary text: the width in columns, halved
    uint16_t tInfo1 = 0;   // for character data: the width in columns
    uint16_t tInfo2 = 0;   // for character data: the height in rows
    // Bit 0: iCE colours (attribute bit 7 is a bright background); bits 1-2:
    // the letter spacing; bits 3-4: the aspect ratio.
    uint8_t flags = 0;
    // TInfoS, for character data the font the art was drawn in ("IBM VGA",
    // "IBM VGA50", "Amiga Topaz 1", ...): up to its first NUL, or all 22
    // bytes when it has none.
    std::string fontName;
    std::vector<std::string> comments;  // the comment lines, read like the text fields
    // The record's own bytes as the file holds them: the end-of-file marker
    // before it (when there is one), the comment block (when the record's
    // comments are there) and the 128-byte record, so that the art can be
    // written back with it unchanged.
    std::vector<uint8_t> bytes;
};

// TFlags bits 1-2: the letter spacing the art was drawn for.
enum class SauceLetterSpacing : uint8_t {
    Legacy = 0,     // not said: 9 dots on VGA
    EightDots = 1,
    NineDots = 2,
    Invalid = 3,
};
// TFlags bits 3-4: the aspect ratio the art was drawn for.
enum class SauceAspectRatio : uint8_t {
    Legacy = 0,     // not said
    Stretched = 1,  // for a CRT's non-square pixels
    Square = 2,     // for square pixels, as today's displays
    Invalid = 3,
};

constexpr bool sauceIceColours(const SauceRecord& record) { return (record.flags & 0x01) != 0; }
constexpr SauceLetterSpacing sauceLetterSpacing(const SauceRecord& record) {
    return static_cast<SauceLetterSpacing>((record.flags >> 1) & 0x03);
}
constexpr SauceAspectRatio sauceAspectRatio(const SauceRecord& record) {
    return static_cast<SauceAspectRatio>((record.flags >> 3) & 0x03);
}
// "8 dots", "9 dots", "not said (9 dots on VGA)", ...; "legacy", "stretched", ...
std::string describeLetterSpacing(SauceLetterSpacing spacing);
std::string describeAspectRatio(SauceAspectRatio aspect);

constexpr uint8_t kSauceDataTypeCharacter = 1;
constexpr uint8_t kSauceDataTypeBinaryText = 5;
constexpr uint8_t kSauceFlagIceColours = 0x01;

// The record's date as a date: "1994-12-31" for CCYYMMDD with a month and a
// day that can be, "none" for an empty field, else what it holds, quoted
// and said not to be a date.
std::string describeSauceDate(const std::string& date);
// What DataType and FileType say the file is: "character: ANSI",
// "binary text, 160 columns", "XBin", "data type 42, file type 3", ...
std::string describeSauceType(uint8_t dataType, uint8_t fileType);

// Reads the record at the end of `bytes`. Returns false, with `record`
// untouched, when there is none; `contentLength` is then bytes.size().
// Otherwise `contentLength` is the length of the file's own data: the bytes
// before the comment block (or, when the record names comments that are not
// there, before the record), less an end-of-file marker just before them.
bool readSauce(std::span<const uint8_t> bytes, SauceRecord& record, std::size_t& contentLength);

// The record `bytes` (as SauceRecord::bytes keeps them) made to describe a
// raw screen of `screenBytes` bytes, 80 columns wide, that it is written
// after: DataType binary text, FileType 40 (the width halved), TInfo1-4
// zero, FileSize the screen's, and the comment count the lines the bytes
// hold (a count that lied names lines that are not there). Every other byte
// stays: the end-of-file mark, the comments, the title, author, group,
// date, the flags (iCE, letter spacing, aspect) and the font name, since
// those describe the art, not the file it came in. False when `bytes` do
// not end in a record.
bool sauceForBinaryScreen(std::span<const uint8_t> bytes, std::size_t screenBytes, std::vector<uint8_t>& rewritten);

}  // namespace author
