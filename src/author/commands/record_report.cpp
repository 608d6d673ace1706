/*
 * Finds the art's record inside a block extension and presents it either as labelled text lines or
 * as a JSON value. describeRecord copies the bytes and tries to parse them into a RecordReport,
 * which both formatters then take. They keep three states apart: no record, bytes that do not
 * parse as SAUCE, and a parsed record.
 */
#include "author/commands/record_report.h"

#include "author/commands/json_text.h"
#include "common/block_assembly.h"
#include "formats/block_extension.h"

namespace author {

namespace {

// The record's own comment count: byte 104 of its 128.
constexpr std::size_t kRecordBytes = 128;
constexpr std::size_t kCommentCountAt = 104;

std::string yesNo(bool value) { return value ? "yes" : "no"; }

// Character data gives its width and height in TInfo1 and TInfo2.
std::string typeText(const SauceRecord& sauce) {
    std::string text = describeSauceType(sauce.dataType, sauce.fileType);
    // The size is left out only when both values are 0: 80 and 25 add ", 80 x 25", while 80 and 0
    // still add ", 80 x 0".
    if (sauce.dataType == kSauceDataTypeCharacter && (sauce.tInfo1 != 0 || sauce.tInfo2 != 0)) {
        text += ", " + std::to_string(sauce.tInfo1) + " x " + std::to_string(sauce.tInfo2);
    }
    return text;
}

// Dereferences the parsed record, so the caller must have checked that `sauce` is set. The result
// ends in a newline, which also ends the whole text report.
std::string commentsText(const RecordReport& record) {
    const SauceRecord& sauce = *record.sauce;
    std::string text = std::to_string(sauce.comments.size()) + (sauce.comments.size() == 1 ? " line" : " lines");
    // The stored count and the lines really read can differ: a count of 3 with no lines read gives
    // "0 lines (the record counts 3, not there)".
    if (record.commentCount != sauce.comments.size()) {
        text += " (the record counts " + std::to_string(record.commentCount) + ", not there)";
    }
    text += "\n";
    for (const std::string& line : sauce.comments) {
        text += "    | " + line + "\n";
    }
    return text;
}

}  // namespace

std::optional<RecordReport> describeRecord(std::span<const uint8_t> extension) {
    formats::extension::TallScreen screen;
    // readExtension has to run first, as it fills in `screen`; the offset and size used below
    // count only after a Valid check.
    if (common::readExtension(extension, screen) != formats::extension::Check::Valid || screen.recordSize == 0) {
        return std::nullopt;
    }
    RecordReport report;
    const std::span<const uint8_t> carried = extension.subspan(screen.recordAt, screen.recordSize);
    // The report owns a copy, so it can outlive the extension's bytes.
    report.bytes.assign(carried.begin(), carried.end());
    SauceRecord sauce;
    std::size_t contentLength = 0;
    // Bytes that do not parse are still reported, with `sauce` empty and the count left at 0.
    if (readSauce(report.bytes, sauce, contentLength)) {
        report.sauce = std::move(sauce);
        // The record is the last 128 bytes, after any comment block. With one comment line the
        // bytes are 5 + 64 + 128 = 197, so the count is read at 197 - 128 + 104 = 173.
        report.commentCount = report.bytes[report.bytes.size() - kRecordBytes + kCommentCountAt];
    }
    return report;
}

std::string recordAsText(const std::optional<RecordReport>& record) {
    if (!record) {
        return "art's record:   none\n";
    }
    if (!record->sauce) {
        return "art's record:   " + std::to_string(record->bytes.size()) + " bytes that are not a SAUCE record\n";
    }
    const SauceRecord& sauce = *record->sauce;
    return "art's record:   SAUCE, " + std::to_string(record->bytes.size()) + " bytes\n" +
           "  title:        " + sauce.title + "\n  author:       " + sauce.author + "\n  group:        " +
           sauce.group + "\n  date:         " + describeSauceDate(sauce.date) + "\n  type:         " +
           typeText(sauce) + "\n  iCE colours:  " + yesNo(sauceIceColours(sauce)) + "\n  letter spacing: " +
           describeLetterSpacing(sauceLetterSpacing(sauce)) + "\n  aspect ratio: " +
           describeAspectRatio(sauceAspectRatio(sauce)) + "\n  font name:    " +
           (sauce.fontName.empty() ? std::string("none") : sauce.fontName) + "\n  comments:     " +
           commentsText(*record);
}

// `indent` must be at least 2: the closing brace sits two spaces further left, and the unsigned
// subtraction would wrap below that.
std::string recordAsJson(const std::optional<RecordReport>& record, std::size_t indent) {
    if (!record) {
        return "null";
    }
    const std::string in(indent, ' ');
    const std::string out(indent - 2, ' ');
    std::string json = "{\n" + in + "\"bytes\": " + std::to_string(record->bytes.size());
    if (!record->sauce) {
        return json + ",\n" + in + "\"sauce\": false\n" + out + "}";
    }
    const SauceRecord& sauce = *record->sauce;
    std::string comments;
    for (const std::string& line : sauce.comments) {
        comments += (comments.empty() ? "" : ", ") + jsonQuoted(line);
    }
    // Puts the comma before each member, which works because "bytes" is already written. The value
    // goes in as it is, so strings must come quoted.
    const auto member = [&](const std::string& name, const std::string& value) {
        json += ",\n" + in + "\"" + name + "\": " + value;
    };
    member("sauce", "true");
    member("title", jsonQuoted(sauce.title));
    member("author", jsonQuoted(sauce.author));
    member("group", jsonQuoted(sauce.group));
    member("date", jsonQuoted(sauce.date));
    member("dateShown", jsonQuoted(describeSauceDate(sauce.date)));
    member("dataType", std::to_string(sauce.dataType));
    member("fileType", std::to_string(sauce.fileType));
    member("type", jsonQuoted(describeSauceType(sauce.dataType, sauce.fileType)));
    member("tInfo1", std::to_string(sauce.tInfo1));
    member("tInfo2", std::to_string(sauce.tInfo2));
    member("flags", std::to_string(sauce.flags));
    member("iceColours", sauceIceColours(sauce) ? "true" : "false");
    member("letterSpacing", jsonQuoted(describeLetterSpacing(sauceLetterSpacing(sauce))));
    member("aspectRatio", jsonQuoted(describeAspectRatio(sauceAspectRatio(sauce))));
    member("fontName", jsonQuoted(sauce.fontName));
    // The record's own count, which may differ from the length of the array that follows.
    member("commentCount", std::to_string(record->commentCount));
    member("comments", "[" + comments + "]");
    return json + "\n" + out + "}";
}

}  // namespace author
