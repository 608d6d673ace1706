/*
 * Splits a file that ends in a SAUCE record into its own data and what follows it, puts the
 * record's fields into words, and can rewrite the record for a raw screen. readSauce works
 * backwards from the end of the file: the record, then the comment block, then the end-of-file
 * marker. The describe functions only format values already read and keep nothing.
 * sauceForBinaryScreen relies on readSauce to prove that a record is there and to count its real
 * comment lines before it changes bytes in a copy.
 */
#include "author/importers/sauce.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "common/cp437.h"

namespace author {

namespace {

// The record's layout: fields at these offsets, numbers little-endian.
constexpr std::size_t kRecordBytes = 128;
// The version digits are part of the match, so a record with any other two digits counts as no
// record.
constexpr std::string_view kRecordId = "SAUCE00";
// The fields adjoin, each starting where the last ends: 7 + 35 = 42, 42 + 20 = 62, and so on to
// 106 + 22 = 128, the record's size.
constexpr std::size_t kTitleAt = 7, kTitleBytes = 35;
constexpr std::size_t kAuthorAt = 42, kAuthorBytes = 20;
constexpr std::size_t kGroupAt = 62, kGroupBytes = 20;
constexpr std::size_t kDateAt = 82, kDateBytes = 8;
constexpr std::size_t kFileSizeAt = 90;
constexpr std::size_t kDataTypeAt = 94;
constexpr std::size_t kFileTypeAt = 95;
constexpr std::size_t kTInfo1At = 96;
constexpr std::size_t kTInfo2At = 98;
constexpr std::size_t kTInfo4End = 104;
constexpr std::size_t kCommentCountAt = 104;
constexpr std::size_t kFlagsAt = 105;
constexpr std::size_t kFontNameAt = 106, kFontNameBytes = 22;

// The comment block: its id, then as many lines as the record says.
constexpr std::string_view kCommentId = "COMNT";
constexpr std::size_t kCommentLineBytes = 64;

constexpr uint8_t kEndOfFile = 0x1A;

bool startsWith(std::span<const uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() &&
           std::equal(text.begin(), text.end(), bytes.begin(),
                      [](char expected, uint8_t byte) { return static_cast<uint8_t>(expected) == byte; });
}

// A padded text field: trailing spaces and NULs dropped, then each byte as
// the character its glyph shows (a NUL inside the text as a space, since
// U+0000 shows nothing and would end a C string).
std::string readText(std::span<const uint8_t> field) {
    std::size_t length = field.size();
    while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == 0)) {
        --length;
    }
    std::string text;
    for (const uint8_t byte : field.first(length)) {
        common::appendUtf8(text, byte == 0 ? U' ' : common::cp437ToUnicode(byte));
    }
    return text;
}

// TInfoS is a NUL-terminated string in 22 bytes; a record whose name fills
// them without a NUL gives all 22.
std::string readZeroTerminated(std::span<const uint8_t> field) {
    // Without a NUL `end` is the field's end and the whole field is taken. Bytes after the first
    // NUL are ignored, and readText still drops spaces before it.
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return readText(field.first(static_cast<std::size_t>(end - field.begin())));
}

uint16_t readWord(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

bool readSauce(std::span<const uint8_t> bytes, SauceRecord& record, std::size_t& contentLength) {
    contentLength = bytes.size();
    if (bytes.size() < kRecordBytes) {
        return false;
    }
    const std::size_t recordAt = bytes.size() - kRecordBytes;
    const std::span<const uint8_t> fields = bytes.subspan(recordAt);
    if (!startsWith(fields, kRecordId)) {
        return false;
    }

    // Filled apart from `record`, which is replaced only at the end, once everything is read.
    SauceRecord read;
    read.title = readText(fields.subspan(kTitleAt, kTitleBytes));
    read.author = readText(fields.subspan(kAuthorAt, kAuthorBytes));
    read.group = readText(fields.subspan(kGroupAt, kGroupBytes));
    read.date = readText(fields.subspan(kDateAt, kDateBytes));
    read.dataType = fields[kDataTypeAt];
    read.fileType = fields[kFileTypeAt];
    read.tInfo1 = readWord(fields, kTInfo1At);
    read.tInfo2 = readWord(fields, kTInfo2At);
    read.flags = fields[kFlagsAt];
    read.fontName = readZeroTerminated(fields.subspan(kFontNameAt, kFontNameBytes));

    // Moves back over each part found. With 4000 bytes of art, a marker, two comment lines (5 + 2
    // * 64 = 133 bytes) and the record, the file has 4262 bytes: dataEnd goes from 4134 to 4001,
    // and past the marker to 4000.
    std::size_t dataEnd = recordAt;
    const std::size_t commentCount = fields[kCommentCountAt];
    const std::size_t blockBytes = kCommentId.size() + commentCount * kCommentLineBytes;
    // The size test must come before the subtraction, which would wrap around for a count naming
    // more lines than the file has room for. If the block is not there, the comments stay empty
    // and the data ends at the record.
    if (commentCount > 0 && blockBytes <= recordAt &&
        startsWith(bytes.subspan(recordAt - blockBytes), kCommentId)) {
        dataEnd = recordAt - blockBytes;
        const std::span<const uint8_t> lines =
            bytes.subspan(dataEnd + kCommentId.size(), commentCount * kCommentLineBytes);
        for (std::size_t line = 0; line < commentCount; ++line) {
            read.comments.push_back(readText(lines.subspan(line * kCommentLineBytes, kCommentLineBytes)));
        }
    }
    // Drops one marker at most; the test for 0 keeps the index from wrapping when the record is
    // the whole file.
    if (dataEnd > 0 && bytes[dataEnd - 1] == kEndOfFile) {
        --dataEnd;
    }
    // Must follow the steps above, so that the data and these bytes together make up the whole
    // file.
    read.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(dataEnd), bytes.end());
    contentLength = dataEnd;
    record = std::move(read);
    return true;
}

std::string describeLetterSpacing(SauceLetterSpacing spacing) {
    switch (spacing) {
        case SauceLetterSpacing::Legacy: return "not said (9 dots on VGA)";
        case SauceLetterSpacing::EightDots: return "8 dots";
        case SauceLetterSpacing::NineDots: return "9 dots";
        case SauceLetterSpacing::Invalid: break;
    }
    return "invalid (both bits set; 9 dots)";
}

std::string describeAspectRatio(SauceAspectRatio aspect) {
    switch (aspect) {
        case SauceAspectRatio::Legacy: return "not said";
        case SauceAspectRatio::Stretched: return "stretched, for a CRT's tall pixels";
        case SauceAspectRatio::Square: return "square pixels";
        case SauceAspectRatio::Invalid: break;
    }
    return "invalid (both bits set)";
}

namespace {

// DataType and, for character data, FileType, as SAUCE names them.
constexpr std::array<std::string_view, 9> kDataTypeNames = {
    "none", "character", "bitmap", "vector", "audio", "binary text", "XBin", "archive", "executable"};
constexpr std::array<std::string_view, 9> kCharacterTypeNames = {
    "ASCII", "ANSI", "ANSImation", "RIP script", "PCBoard", "Avatar", "HTML", "source", "TundraDraw"};

int digitsOf(std::string_view text) {
    int value = 0;
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
    }
    return value;
}

}  // namespace

std::string describeSauceDate(const std::string& date) {
    if (date.empty()) {
        return "none";
    }
    const bool digits = date.size() == 8 && std::ranges::all_of(date, [](char c) {
        // The cast matters: the date is UTF-8 and may hold bytes above 0x7F, which isdigit must
        // not be given as negative numbers.
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    // Text that is not eight digits gets month 0 and so fails the same range test as a bad month:
    // "19941301" has month 13 and is quoted back.
    const int month = digits ? digitsOf(std::string_view(date).substr(4, 2)) : 0;
    const int day = digits ? digitsOf(std::string_view(date).substr(6, 2)) : 0;
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return "\"" + date + "\" (not a date)";
    }
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

std::string describeSauceType(uint8_t dataType, uint8_t fileType) {
    // A character file type past the table falls through to the general form, as "character (file
    // type 9)".
    if (dataType == kSauceDataTypeCharacter && fileType < kCharacterTypeNames.size()) {
        return "character: " + std::string(kCharacterTypeNames[fileType]);
    }
    if (dataType == kSauceDataTypeBinaryText) {
        // The product is an int, so a file type of 255 gives 510 columns without wrapping.
        return "binary text, " + std::to_string(fileType * 2) + " columns";
    }
    if (dataType < kDataTypeNames.size()) {
        return std::string(kDataTypeNames[dataType]) + " (file type " + std::to_string(fileType) + ")";
    }
    return "data type " + std::to_string(dataType) + ", file type " + std::to_string(fileType);
}

bool sauceForBinaryScreen(std::span<const uint8_t> bytes, std::size_t screenBytes, std::vector<uint8_t>& rewritten) {
    SauceRecord record;
    std::size_t contentLength = 0;
    if (!readSauce(bytes, record, contentLength)) {
        return false;
    }
    std::vector<uint8_t> out(bytes.begin(), bytes.end());
    // readSauce succeeded, so there are at least 128 bytes and this points at the record's first.
    uint8_t* fields = out.data() + out.size() - kRecordBytes;
    // Written low byte first: 4000 (0x0FA0) becomes A0 0F 00 00.
    const auto size = static_cast<uint32_t>(screenBytes);
    for (std::size_t at = 0; at < 4; ++at) {
        fields[kFileSizeAt + at] = static_cast<uint8_t>(size >> (8 * at));
    }
    fields[kDataTypeAt] = kSauceDataTypeBinaryText;
    fields[kFileTypeAt] = 80 / 2;
    std::fill(fields + kTInfo1At, fields + kTInfo4End, uint8_t{0});
    // Fits a byte, as the lines were read by a one-byte count; it becomes 0 when the block was not
    // found.
    fields[kCommentCountAt] = static_cast<uint8_t>(record.comments.size());
    // Assigned last, after `bytes` has been copied, so a failure leaves `rewritten` alone.
    rewritten = std::move(out);
    return true;
}

}  // namespace author
