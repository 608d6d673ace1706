// The art's SAUCE record end to end: build carries it, info gives it for a
// presentation and for art given directly, and extract writes it back after
// the screen, so build -> extract -> build makes the same presentation.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_support::CommandResult;
using testing_support::readBytes;

const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const fs::path kArt = TEXTSHOW_ART_FIXTURES_DIR;

CommandResult run(const std::string& command) { return testing_support::runCommand(command); }

// The first argument is taken by value, so the bytes are appended to a copy and the caller's
// vector stays as it was; calls can be nested.
Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A record of character data (ANSI) or binary text with a comment block.
Bytes recordWithComments(uint8_t dataType, const std::string& title, const std::vector<std::string>& comments) {
    // The block is the five-byte mark followed by 64 bytes for each comment line. A line must be
    // no longer than 64 characters, or the copy below would write past its buffer; shorter ones
    // keep their trailing spaces.
    Bytes block = bytesOf("COMNT");
    for (const std::string& line : comments) {
        Bytes text(64, ' ');
        std::memcpy(text.data(), line.data(), line.size());
        block = joined(block, text);
    }
    Bytes record(128, 0);
    std::memcpy(record.data(), "SAUCE00", 7);
    // Spaces fill bytes 7 to 89, the text fields: title (35), author (20), group (20) and date
    // (8), 83 in all. The texts copied in next therefore end in padding, not in NULs. A title over
    // 35 characters would run into the author's field.
    std::memset(record.data() + 7, ' ', 83);
    std::memcpy(record.data() + 7, title.data(), title.size());
    std::memcpy(record.data() + 42, "Ann \"Q\" Artist", 14);
    std::memcpy(record.data() + 62, "Group & Co", 10);
    std::memcpy(record.data() + 82, "20240229", 8);
    record[94] = dataType;
    // The file type depends on the data type. For character data 1 means ANSI, and the size goes
    // in the next fields as 80 by 30; for binary text it is half the width, so 40 means 80 columns
    // and the size fields stay zero.
    record[95] = dataType == 1 ? 1 : 40;
    record[96] = dataType == 1 ? 80 : 0;
    record[98] = dataType == 1 ? 30 : 0;
    record[104] = static_cast<uint8_t>(comments.size());
    record[105] = 0x03;  // iCE colours, 8-dot cells
    std::memcpy(record.data() + 106, "IBM VGA", 7);
    // The end-of-file mark comes first, then the comments, with the record last, since a reader
    // finds it by counting 128 bytes back from the end.
    return joined(joined(Bytes{0x1A}, block), record);
}

// Raw cells of `rows` rows, each row its own.
Bytes rawCells(std::size_t rows) {
    // A row is 80 cells of two bytes, the character and then its attribute.
    Bytes cells(rows * 160);
    for (std::size_t at = 0; at < cells.size(); at += 2) {
        // The letter repeats after 26 rows and the attribute after 7, so a pair first repeats
        // after 182 rows. Row 26 is an 'A' like row 0, but its attribute is 0x95 and not 0x90, so
        // a lost or moved row shows up.
        cells[at] = static_cast<uint8_t>('A' + (at / 160) % 26);
        cells[at + 1] = static_cast<uint8_t>(0x90 + (at / 160) % 7);
    }
    return cells;
}

class ArtRecordCommand : public testing_support::TempFolderTest {
protected:
    ArtRecordCommand() : TempFolderTest("art_record_command_") {}
    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::string write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed to a command.
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }
};

// Byte 90 to 104 of the record are FileSize, DataType, FileType and TInfo1-4.
constexpr std::size_t kFileFieldsAt = 90;
// The end is exclusive: byte 104, the number of comment lines, is compared like the rest of the
// record.
constexpr std::size_t kFileFieldsEnd = 104;

TEST_F(ArtRecordCommand, BuildExtractBuildKeepsThePresentationAndTheRecord) {
    const std::string title = "<script>alert(1)</script>";
    struct Case {
        const char* name;
        std::string art;
        const char* shownTitle;
    };
    const std::vector<Case> cases = {
        {"the ANSI fixture", (kArt / "bs-ansilove.ans").string(), "ansilove"},
        // An ANSI record on art: its type must not follow the art into a
        // raw screen, or the screen would be read as escape sequences.
        {"ANSI with comments", write("c.ans", joined(bytesOf("\x1B[1;44mHi there\x1B[0m\r\n"),
                                                      recordWithComments(1, title, {"one", "two & <three>"}))),
         "<script>alert(1)</script>"},
        {"tall binary text", write("t.bin", joined(rawCells(30), recordWithComments(5, "Tall", {"c"}))), "Tall"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string first = path("first.block");
        const std::string again = path("again.block");
        const std::string out = path("out");
        // The cases share these paths, so an earlier case's screen.bin must not be left to stand
        // in for this one's.
        fs::remove_all(out);
        ASSERT_EQ(run(kAuthor + " build --screen " + testCase.art + " --block-out " + first).exitCode, 0);
        const CommandResult extracted = run(kAuthor + " extract " + first + " -d " + out);
        ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
        EXPECT_NE(extracted.output.find("screen.bin holds the screen"), std::string::npos) << extracted.output;
        // Only screen.bin is given here, so the title, comments and flags can reach the second
        // block only through the record that extract wrote after the cells.
        ASSERT_EQ(run(kAuthor + " build --screen " + out + "/screen.bin --block-out " + again).exitCode, 0);

        // The same presentation, the record's bytes included, but for the
        // fields that say what file it came with.
        const Bytes before = readBytes(first);
        const Bytes after = readBytes(again);
        // Equal sizes let one index serve both blocks below, and one record position, the last 128
        // bytes, fit both.
        ASSERT_EQ(after.size(), before.size());
        const std::size_t recordAt = before.size() - 128;
        for (std::size_t at = 0; at < before.size(); ++at) {
            // For the ANSI cases these fields do change: type 1, file type 1 becomes 5 and 40,
            // because the extracted screen is raw cells.
            if (at < recordAt + kFileFieldsAt || at >= recordAt + kFileFieldsEnd) {
                ASSERT_EQ(after[at], before[at]) << "byte " << at;
            }
        }
        EXPECT_EQ(after[recordAt + 94], 5) << "binary text";
        EXPECT_EQ(after[recordAt + 95], 40) << "80 columns";

        // info says the same of both but the type.
        const CommandResult firstInfo = run(kAuthor + " info " + first);
        const CommandResult againInfo = run(kAuthor + " info " + again);
        ASSERT_EQ(firstInfo.exitCode, 0) << firstInfo.output;
        // The newline right after the title means that the field's padding must have been trimmed.
        EXPECT_NE(firstInfo.output.find("  title:        " + std::string(testCase.shownTitle) + "\n"),
                  std::string::npos)
            << firstInfo.output;
        // Cuts the type line's text up to its newline and leaves other lines alone; text without
        // such a line comes back unchanged.
        const auto withoutType = [](std::string text) {
            const std::size_t at = text.find("  type:");
            return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
        };
        EXPECT_EQ(withoutType(againInfo.output), withoutType(firstInfo.output));
        EXPECT_NE(againInfo.output.find("  type:         binary text, 80 columns\n"), std::string::npos)
            << againInfo.output;

        // And extracting again gives the same screen.bin.
        const std::string outAgain = path("out-again");
        fs::remove_all(outAgain);
        ASSERT_EQ(run(kAuthor + " extract " + again + " -d " + outAgain).exitCode, 0);
        EXPECT_EQ(readBytes(outAgain + "/screen.bin"), readBytes(out + "/screen.bin"));
    }
}

TEST_F(ArtRecordCommand, InfoGivesTheRecordOfArtGivenDirectly) {
    const std::string art =
        write("art.ans", joined(bytesOf("hello"), recordWithComments(1, "Direct", {"line one", "line two"})));
    const CommandResult text = run(kAuthor + " info " + art);
    ASSERT_EQ(text.exitCode, 0) << text.output;
    // The 262 bytes are the end-of-file mark (1), the comment block (5 + 2 x 64 = 133) and the
    // record (128); the five bytes of "hello" are not counted.
    for (const char* shown :
         {"art's record:   SAUCE, 262 bytes", "title:        Direct", "author:       Ann \"Q\" Artist",
          "group:        Group & Co", "date:         2024-02-29", "type:         character: ANSI, 80 x 30",
          "iCE colours:  yes", "letter spacing: 8 dots", "font name:    IBM VGA",
          "comments:     2 lines\n    | line one\n    | line two\n"}) {
        EXPECT_NE(text.output.find(shown), std::string::npos) << shown << "\n" << text.output;
    }
    const CommandResult json = run(kAuthor + " info --json " + art);
    ASSERT_EQ(json.exitCode, 0) << json.output;
    // JSON gives the date as the record stores it, without the dashes of the text form, and the
    // quotes in the author's name must come out escaped.
    for (const char* shown : {"\"record\": {", "\"title\": \"Direct\"", "\"author\": \"Ann \\\"Q\\\" Artist\"",
                                     "\"date\": \"20240229\"", "\"comments\": [\"line one\", \"line two\"]"}) {
        EXPECT_NE(json.output.find(shown), std::string::npos) << shown << "\n" << json.output;
    }
    // Art without a record says so.
    const CommandResult none = run(kAuthor + " info " + (kArt / "endoom.bin").string());
    EXPECT_NE(none.output.find("art's record:   none\n"), std::string::npos) << none.output;
}

}  // namespace
