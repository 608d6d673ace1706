// The art's record from the art to the presentation and back: which bytes
// the extension carries (lying records among them), every field info gives
// of them, and the record extract writes after a raw screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "author/commands/presentation_inputs.h"
#include "author/commands/record_report.h"
#include "author/importers/sauce.h"
#include "common/block_assembly.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes its first argument by value, so the caller's bytes stay as they were and nested calls lay
// out a file from left to right: cells, mark, comments, record.
Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Overwrites bytes in place and never grows the record, so at + text.size() must stay within it.
// No ending zero is copied: a text shorter than its field leaves whatever padding was there.
void place(Bytes& record, std::size_t at, const std::string& text) {
    std::memcpy(record.data() + at, text.data(), text.size());
}

// A record whose every field holds something of its own, so that a field
// read from another's place shows.
Bytes sauceRecord(uint8_t dataType, uint8_t fileType, uint8_t commentCount, const std::string& title = "Night Owl") {
    // Spaces pad the text fields. From byte 90 on the fields are binary numbers and a zero-filled
    // font name, so the loop below clears that part.
    Bytes record(128, ' ');
    place(record, 0, "SAUCE00");
    place(record, 7, title);
    place(record, 42, "K\x8Erl");  // 0x8E is code page 437's Ä
    place(record, 62, "Gr&up");
    place(record, 82, "19941231");
    // Has to run before the numbers and the font name are placed, or it would wipe them. It also
    // leaves zero in the high bytes of the two-byte TInfo fields, of which only the low bytes are
    // set below.
    for (std::size_t at = 90; at < 128; ++at) {
        record[at] = 0;
    }
    // Low byte first: 0x34 + 0x12 * 256 = 4660 = 0x1234.
    record[90] = 0x34;  // the original file's size: 0x1234
    record[91] = 0x12;
    record[94] = dataType;
    record[95] = fileType;
    record[96] = 160;  // TInfo1: 160 columns
    record[98] = 50;   // TInfo2: 50 rows
    record[100] = 7;   // TInfo3
    record[102] = 9;   // TInfo4
    record[104] = commentCount;
    // 0x0B is 1 + 2 + 8: bit 0 is iCE, bits 1-2 hold 1 for 8 dots, bits 3-4 hold 1 for stretched.
    record[105] = 0x0B;  // iCE, 8 dots, stretched
    place(record, 106, "IBM VGA");
    return record;
}

// The block holds no count of its own: the caller gives the number of lines to sauceRecord, or a
// different one to make a record that lies. Two lines take 5 + 2 * 64 = 133 bytes.
Bytes commentBlock(const std::vector<std::string>& lines) {
    Bytes block = {'C', 'O', 'M', 'N', 'T'};
    for (const std::string& line : lines) {
        Bytes text(64, ' ');
        // A line over 64 bytes is cut, and a shorter one keeps the spaces after it.
        std::memcpy(text.data(), line.data(), std::min<std::size_t>(line.size(), 64));
        block = joined(block, text);
    }
    return block;
}

// 80 x 25 cells of a raw screen.
Bytes rawScreen() {
    Bytes cells(4000);
    for (std::size_t at = 0; at < cells.size(); at += 2) {
        // `at` is even, so the characters are every other small letter from a to y. With no
        // capitals and no 0x1A, the cells can't be taken for a record, a comment block or an
        // end-of-file mark.
        cells[at] = static_cast<uint8_t>('a' + at % 26);
        cells[at + 1] = 0x1E;
    }
    return cells;
}

class CarriedRecord : public testing_support::TempFolderTest {
protected:
    CarriedRecord() : TempFolderTest("carried_record_") {}

    // Takes bytes through a real file and assembleBlock with only the screen given. A failure is
    // reported with EXPECT, since ASSERT can't be used in a function that returns a value; the
    // test then goes on with whatever the block holds.
    common::ExtendedBlock build(const std::string& name, const Bytes& bytes) {
        const std::string path = (folder / name).string();
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // assembleBlock reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        author::PresentationInputs inputs;
        inputs.screenPath = path;
        common::ExtendedBlock presentation;
        std::vector<std::string> warnings;
        std::string error;
        EXPECT_TRUE(author::assembleBlock(inputs, common::blockOfFiller(), presentation, warnings, error)) << error;
        return presentation;
    }
};

TEST_F(CarriedRecord, TheExtensionCarriesTheRecordAsTheFileHoldsIt) {
    const Bytes cells = rawScreen();
    const Bytes comments = commentBlock({"first line", "<script>alert('x')</script> & \"quoted\""});
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        std::size_t recordBytes;  // carried, from the file's end; 0 for none
        std::size_t comments;
    };
    // Named because the short case takes two iterators from it; two calls to sauceRecord would
    // give iterators into different vectors. That case is 3900 + 100 bytes, still the 4000 of a
    // full screen.
    const Bytes plainRecord = sauceRecord(5, 40, 0);
    const std::vector<Case> cases = {
        {"record, comments, end-of-file mark", "a.bin",
         joined(joined(joined(cells, {0x1A}), comments), sauceRecord(5, 40, 2)), 1 + comments.size() + 128, 2},
        {"record without the mark", "b.bin", joined(cells, sauceRecord(5, 40, 0)), 128, 0},
        {"ANSI record", "c.ans", joined(joined(Bytes{'h', 'i', 0x1A}, comments), sauceRecord(1, 1, 2)),
         1 + comments.size() + 128, 2},
        // A count past the file's start names comments that are not there:
        // the record alone is carried, the bytes before it stay art.
        {"comment count past the end", "d.bin", joined(cells, sauceRecord(5, 40, 200)), 128, 0},
        // "SAUCE00" and fewer than 128 bytes is no record: art, carried
        // nowhere.
        {"record shorter than 128 bytes", "e.bin",
         joined(Bytes(cells.begin(), cells.end() - 100), Bytes(plainRecord.begin(), plainRecord.begin() + 100)),
         0, 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const common::ExtendedBlock presentation = build(testCase.file, testCase.bytes);
        const std::optional<author::RecordReport> record = author::describeRecord(presentation.extension);
        if (testCase.recordBytes == 0) {
            EXPECT_FALSE(record);
            // Art without a record is a standard block, as it always was.
            EXPECT_TRUE(presentation.extension.empty());
            continue;
        }
        ASSERT_TRUE(record);
        // Stops on a wrong size, because std::equal below reads as many bytes from the file's tail
        // as the record holds and would otherwise run past the end.
        ASSERT_EQ(record->bytes.size(), testCase.recordBytes);
        EXPECT_TRUE(std::equal(record->bytes.begin(), record->bytes.end(),
                               testCase.bytes.end() - static_cast<std::ptrdiff_t>(testCase.recordBytes)));
        ASSERT_TRUE(record->sauce);
        EXPECT_EQ(record->sauce->comments.size(), testCase.comments);
    }
}

TEST(RecordReport, InfoGivesEveryField) {
    // Byte 0x01 is a smiling face in code page 437, so both outputs are expected to show U+263A.
    const Bytes comments = commentBlock({"first line", "second \x01 line"});
    const Bytes carried = joined(joined(Bytes{0x1A}, comments), sauceRecord(1, 1, 2));
    common::TallScreenParts parts;
    parts.record = carried;
    Bytes extension;
    std::string error;
    ASSERT_TRUE(common::buildExtension(parts, extension, error)) << error;
    const std::optional<author::RecordReport> record = author::describeRecord(extension);
    const std::string text = author::recordAsText(record);
    const std::string json = author::recordAsJson(record, 4);
    struct Shown {
        const char* field;
        std::string inText;
        std::string inJson;
    };
    // The size is 1 for the mark + 133 for the comments + 128 = 262. Text dresses the date up with
    // dashes while JSON keeps its digits. The JSON aspect ratio has no closing quote here, so more
    // words may follow "stretched".
    const std::vector<Shown> shown = {
        {"size", "SAUCE, 262 bytes", "\"bytes\": 262"},
        {"title", "title:        Night Owl", "\"title\": \"Night Owl\""},
        {"author", "author:       K\u00C4rl", "\"author\": \"K\u00C4rl\""},
        {"group", "group:        Gr&up", "\"group\": \"Gr&up\""},
        {"date", "date:         1994-12-31", "\"date\": \"19941231\""},
        {"type", "type:         character: ANSI, 160 x 50", "\"dataType\": 1,\n    \"fileType\": 1"},
        {"iCE", "iCE colours:  yes", "\"iceColours\": true"},
        {"letter spacing", "letter spacing: 8 dots", "\"letterSpacing\": \"8 dots\""},
        {"aspect", "aspect ratio: stretched", "\"aspectRatio\": \"stretched"},
        {"font", "font name:    IBM VGA", "\"fontName\": \"IBM VGA\""},
        {"comments", "comments:     2 lines\n    | first line\n    | second \u263A line\n",
         "\"comments\": [\"first line\", \"second \u263A line\"]"},
    };
    for (const Shown& field : shown) {
        SCOPED_TRACE(field.field);
        EXPECT_NE(text.find(field.inText), std::string::npos) << text;
        EXPECT_NE(json.find(field.inJson), std::string::npos) << json;
    }
    EXPECT_EQ(author::recordAsText(std::nullopt), "art's record:   none\n");
    EXPECT_EQ(author::recordAsJson(std::nullopt, 4), "null");

    // A lying count is said, and bytes that are no record are called so.
    const Bytes lyingCount = joined(Bytes{0x1A}, sauceRecord(1, 1, 9));
    parts.record = lyingCount;
    ASSERT_TRUE(common::buildExtension(parts, extension, error)) << error;
    const std::string lying = author::recordAsText(author::describeRecord(extension));
    EXPECT_NE(lying.find("comments:     0 lines (the record counts 9, not there)\n"), std::string::npos) << lying;
    const Bytes noRecord(20, 'x');
    parts.record = noRecord;
    ASSERT_TRUE(common::buildExtension(parts, extension, error)) << error;
    EXPECT_EQ(author::recordAsText(author::describeRecord(extension)),
              "art's record:   20 bytes that are not a SAUCE record\n");
}

TEST(SauceWords, DatesAndTypes) {
    // Eight characters are not enough: month 13, day 0 and dashes among the digits are each quoted
    // back as no date, while an empty date is "none".
    const std::vector<std::pair<std::string, std::string>> dates = {
        {"19941231", "1994-12-31"}, {"", "none"},
        {"1994123", "\"1994123\" (not a date)"}, {"19941301", "\"19941301\" (not a date)"},
        {"19940100", "\"19940100\" (not a date)"}, {"1994-1-1", "\"1994-1-1\" (not a date)"},
    };
    for (const auto& [date, shown] : dates) {
        EXPECT_EQ(author::describeSauceDate(date), shown) << date;
    }
    struct Type {
        uint8_t dataType, fileType;
        const char* shown;
    };
    // Binary text keeps half its width in the file type, so 80 reads as 160 columns. Types without
    // a name of their own fall back to their numbers.
    for (const Type& type : {Type{1, 0, "character: ASCII"}, Type{1, 1, "character: ANSI"},
                             Type{1, 8, "character: TundraDraw"}, Type{1, 9, "character (file type 9)"},
                             Type{5, 80, "binary text, 160 columns"}, Type{6, 0, "XBin (file type 0)"},
                             Type{0, 0, "none (file type 0)"}, Type{42, 3, "data type 42, file type 3"}}) {
        EXPECT_EQ(author::describeSauceType(type.dataType, type.fileType), type.shown);
    }
}

// The record extract writes after screen.bin describes screen.bin: the
// fields that say what the file is, and nothing else, are rewritten.
TEST(SauceForBinaryScreen, RewritesWhatDescribesTheFileAndKeepsTheRest) {
    const Bytes comments = commentBlock({"one", "two"});
    struct Case {
        const char* name;
        Bytes record;
        uint8_t commentCount;  // after the rewrite
    };
    const std::vector<Case> cases = {
        {"ANSI record with comments", joined(joined(Bytes{0x1A}, comments), sauceRecord(1, 1, 2)), 2},
        {"binary text record", joined(Bytes{0x1A}, sauceRecord(5, 80, 0)), 0},
        {"count past what is carried", sauceRecord(1, 1, 200), 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Bytes rewritten;
        // 59 rows of 160 bytes are 9440 = 0x24E0, so the size field should become E0 24; its upper
        // two bytes are already zero.
        ASSERT_TRUE(author::sauceForBinaryScreen(testCase.record, 59 * 160, rewritten));
        ASSERT_EQ(rewritten.size(), testCase.record.size());
        // The record is the last 128 bytes, whether or not a mark and comments come before it.
        const std::size_t at = rewritten.size() - 128;
        Bytes expected = testCase.record;
        expected[at + 90] = (59 * 160) & 0xFF;
        expected[at + 91] = (59 * 160) >> 8;
        expected[at + 94] = 5;
        // Half of 80 columns. The width now lies here, so the TInfo fields are expected to be
        // cleared.
        expected[at + 95] = 40;
        for (std::size_t tInfo = 96; tInfo < 104; ++tInfo) {
            expected[at + tInfo] = 0;
        }
        // Two comments that are there keep their count; the 200 with nothing before the record
        // becomes 0.
        expected[at + 104] = testCase.commentCount;
        EXPECT_EQ(rewritten, expected);
    }
    Bytes rewritten;
    // One byte short of a record, so there is nothing to rewrite.
    EXPECT_FALSE(author::sauceForBinaryScreen(Bytes(127, 0), 4000, rewritten));
}

}  // namespace
