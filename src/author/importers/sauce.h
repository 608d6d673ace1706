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
    uint8_t flags = 0;     // bit 0: iCE colours (attribute bit 7 is a bright background)
    std::vector<std::string> comments;  // the comment lines, read like the text fields
};

constexpr uint8_t kSauceDataTypeCharacter = 1;
constexpr uint8_t kSauceDataTypeBinaryText = 5;
constexpr uint8_t kSauceFlagIceColours = 0x01;

// Reads the record at the end of `bytes`. Returns false, with `record`
// untouched, when there is none; `contentLength` is then bytes.size().
// Otherwise `contentLength` is the length of the file's own data: the bytes
// before the comment block (or, when the record names comments that are not
// there, before the record), less an end-of-file marker just before them.
bool readSauce(std::span<const uint8_t> bytes, SauceRecord& record, std::size_t& contentLength);

}  // namespace author
