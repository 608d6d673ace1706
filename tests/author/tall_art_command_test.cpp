// textshow-author with art taller than the screen, end to end: the host and
// DOS players and block files carry the tall screen, info and extract read
// it back, the player scrolls it, --rows and --columns choose what is kept,
// --self-scroll sets its speed, and extensions that lie are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/vga/timing.h"
#include "support/file_contents.h"
#include "support/png_pixels.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_support::CommandResult;
using testing_support::readBytes;

constexpr std::size_t kBlockSize = 38'101;
// 80 cells of two bytes, the character and then its colour attribute.
constexpr std::size_t kRowBytes = 160;
// An extension's header and fields, and a trailer.
constexpr std::size_t kExtensionFields = 16;
// Four bytes for the extension's size, low byte first, then the eight letters TSEXTAIL, which are
// the last bytes of the file.
constexpr std::size_t kTrailer = 12;

const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const std::string kPlayer = TEXTSHOW_EXECUTABLE;
const fs::path kArt = TEXTSHOW_ART_FIXTURES_DIR;

CommandResult run(const std::string& command) { return testing_support::runCommand(command); }

void writeBytes(const fs::path& path, const Bytes& bytes) {
    // The stream is a temporary, so it is closed and its bytes written out at the end of this
    // statement. A command started on the next line finds the whole file. An older file of that
    // name is replaced.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Rows `first` to `first + count - 1` (from 0) of a screen's cells.
Bytes rowsOf(const Bytes& cells, std::size_t first, std::size_t count) {
    // Rows count from 0 here but from 1 in --rows, so --rows 30-59 is rowsOf(bin, 29, 30). The
    // cells must hold at least `first + count` rows, as nothing checks it.
    return Bytes(cells.begin() + static_cast<std::ptrdiff_t>(first * kRowBytes),
                 cells.begin() + static_cast<std::ptrdiff_t>((first + count) * kRowBytes));
}

// A raw screen of `rows` rows whose every row differs from the next.
Bytes rowsOfArt(std::size_t rows) {
    Bytes cells(rows * kRowBytes);
    for (std::size_t at = 0; at < cells.size(); at += 2) {
        const std::size_t row = at / kRowBytes;
        // Here `at / 2` is the cell's number in the whole screen, 80 more for each row. One row
        // down adds 1 + 80 = 81, and 81 % 26 is 3: row 0 starts with A, row 1 with D. The content
        // depends only on the position, so the first 3,000 rows are the same whatever number of
        // rows is asked for.
        cells[at] = static_cast<uint8_t>('A' + (row + at / 2) % 26);
        // Runs from 1 to 15, so the foreground is not black on black and the background stays
        // black.
        cells[at + 1] = static_cast<uint8_t>(1 + row % 15);
    }
    return cells;
}

// The frame the player shows for 25 rows of cells with the cursor hidden,
// as the emulated VGA draws it, at the frame of `seconds`.
std::vector<uint32_t> expectedFrame(const Bytes& screen, double seconds) {
    pc::Machine machine;
    // 4000 bytes are 25 rows of 160. The caller must pass at least that many; bytes past them are
    // not looked at.
    for (std::size_t i = 0; i < 4000; ++i) {
        machine.memory().write8(pc::kTextMemoryStart + static_cast<uint32_t>(i), screen[i]);
    }
    // Bit 5 of the VGA's cursor start register turns the cursor off. Otherwise it would be drawn
    // into the expected picture.
    machine.vga().setCrtcRegister(0x0A, 0x20);
    // The time goes from seconds to nanoseconds and then to a frame number, so the still belongs
    // to the same frame as the player's screenshot taken at that moment.
    const uint32_t* pixels = machine.vga().renderStill(pc::vga::beamAt(static_cast<uint64_t>(seconds * 1e9)).frame);
    // The pixels are copied out because the machine ends with this function. 720 x 400 is 25 rows
    // of 16 scan lines.
    return {pixels, pixels + 720 * 400};
}

// The moment the scroll to the end is shown: End a second into the wait
// (which starts before 6 s), 34 rows later well before 14 s; Enter long after.
constexpr const char* kScrollToTheEnd = "--keys end@wait+1,enter@wait+20";
// Used three times over: for the expected picture, the screenshot time and the rendered frame's
// number. All three must move together if it changes.
constexpr double kScrolledSeconds = 14.0;

class TallArtCommand : public testing_support::TempFolderTest {
protected:
    TallArtCommand() : TempFolderTest("textshow-tall-art-") {}
    std::string path(const std::string& name) const { return (folder / name).string(); }
    // Read again for each test. The art is 59 rows high, which the first test asserts and the
    // numbers in the others rest on.
    const Bytes bin = readBytes(kArt / "bs-alove.bin");
};

TEST_F(TallArtCommand, TheHostPlayerCarriesEveryRowAndScrollsToTheEnd) {
    ASSERT_EQ(bin.size(), 59 * kRowBytes);
    const CommandResult built = run(kAuthor + " build --screen " + (kArt / "bs-alove.bin").string() + " -o " +
                                    path("tall") + " --block-out " + path("tall.block"));
    ASSERT_EQ(built.exitCode, 0) << built.output;
    // Tall art is no error: the command ends with 0 and only warns, telling how many rows it
    // keeps.
    EXPECT_NE(built.output.find("warning: the art is 59 rows high; keeps all 59 rows; scrolls at the prompt"),
              std::string::npos)
        << built.output;
    // The player as it was, then the extension and its trailer.
    const Bytes exe = readBytes(path("tall"));
    const Bytes player = readBytes(kPlayer);
    // 16 + 59 x 160 = 9,456 bytes. The block file is longer than a standard block by just this;
    // the program has the 12-byte trailer besides.
    const std::size_t extension = kExtensionFields + 59 * kRowBytes;
    ASSERT_EQ(exe.size(), player.size() + extension + kTrailer);
    const Bytes block = readBytes(path("tall.block"));
    ASSERT_EQ(block.size(), kBlockSize + extension);
    // Both outputs must carry the same extension. In the block file it runs to the end, in the
    // program it stops where the trailer starts.
    EXPECT_TRUE(std::equal(block.begin() + kBlockSize, block.end(), exe.end() - kTrailer - extension));
    EXPECT_EQ(std::string(exe.end() - 8, exe.end()), "TSEXTAIL");
    // The screen image holds the first 25 rows; the extension all of them.
    EXPECT_EQ(Bytes(block.begin() + 0, block.begin() + 4000), rowsOf(bin, 0, 25));
    // The first 25 rows are held twice, in the screen image and again here, so the extension can
    // be read without the image.
    EXPECT_EQ(Bytes(block.end() - 59 * kRowBytes, block.end()), bin);

    // A program and a block file take different ways to the extension, one through its trailer and
    // one right after the standard block, yet both must report and extract the same.
    for (const std::string& source : {path("tall"), path("tall.block")}) {
        SCOPED_TRACE(source);
        const CommandResult info = run(kAuthor + " info " + source);
        // The default byte 11 means 11/16 of a scan line a frame. At the VGA's 70.09 frames a
        // second that is 48.2 lines, and at 16 lines a row 3.01 rows.
        EXPECT_NE(
            info.output.find("tall screen:    59 rows, scrolled at the prompt; self-scroll at 3.01 rows a second"),
            std::string::npos)
            << info.output;
        const CommandResult json = run(kAuthor + " info --json " + source);
        EXPECT_NE(json.output.find("\"tallScreen\": {\n    \"rows\": 59,\n    \"selfScroll\": 11,"), std::string::npos)
            << json.output;
        // The folder's name comes from the source's, so the second round cannot pass by finding
        // the files of the first.
        const std::string out = source + ".d";
        ASSERT_EQ(run(kAuthor + " extract " + source + " -d " + out).exitCode, 0);
        EXPECT_EQ(readBytes(fs::path(out) / "screen.bin"), bin);
    }
    // A standard presentation says it has none.
    EXPECT_NE(run(kAuthor + " info " + kPlayer).output.find("tall screen:    none"), std::string::npos);
    EXPECT_NE(run(kAuthor + " info --json " + kPlayer).output.find("\"tallScreen\": null"), std::string::npos);

    // Scrolled to the end, the display shows the last 25 rows.
    const std::vector<uint32_t> end = expectedFrame(rowsOf(bin, 34, 25), kScrolledSeconds);
    const CommandResult played = run(path("tall") + " --display none " + kScrollToTheEnd + " --screenshot " +
                                     path("end.png") + "@" + std::to_string(kScrolledSeconds));
    ASSERT_EQ(played.exitCode, 0) << played.output;
    // Compared inside EXPECT_TRUE so that a failure prints the message alone and not two lists of
    // 288,000 pixels.
    EXPECT_TRUE(testing_support::pngPixels(path("end.png")) == end)
        << "the host player did not show the art's last 25 rows";
    // play runs the block file's extension too.
    const CommandResult playedBlock =
        run(kAuthor + " play " + path("tall.block") + " --display none " + kScrollToTheEnd + " --screenshot " +
            path("play.png") + "@" + std::to_string(kScrolledSeconds));
    ASSERT_EQ(playedBlock.exitCode, 0) << playedBlock.output;
    EXPECT_TRUE(testing_support::pngPixels(path("play.png")) == end) << "play did not show the art's last 25 rows";
    // render too: the frame of that moment.
    const CommandResult rendered = run(kAuthor + " render " + path("tall.block") + " --keys end@wait+1,enter@wait+9" +
                                       " --frames " + path("frames"));
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    char frameName[32];
    // The number is padded with zeros to six digits. The largest 64-bit number has 20, which with
    // the rest of the name and the closing NUL makes 31 characters, so the buffer is large enough.
    std::snprintf(
        frameName, sizeof frameName, "frame-%06llu.png",
        static_cast<unsigned long long>(pc::vga::beamAt(static_cast<uint64_t>(kScrolledSeconds * 1e9)).frame));
    EXPECT_TRUE(testing_support::pngPixels(fs::path(path("frames")) / frameName) == end)
        << "render did not show the art's last 25 rows";
}

TEST_F(TallArtCommand, RowsAndColumnsChooseWhatIsKept) {
    const std::string screen = " --screen " + (kArt / "bs-alove.bin").string();
    // 25 rows or fewer make a standard block, the same as of a screen of
    // just those rows; and a player with no extension at all.
    writeBytes(path("top.bin"), rowsOf(bin, 0, 25));
    // A reference block made from a file with only the top 25 rows and no --rows, to compare with
    // the one that --rows 1-25 makes from the tall art.
    ASSERT_EQ(run(kAuthor + " build --screen " + path("top.bin") + " --block-out " + path("top.block")).exitCode, 0);
    for (const char* rows : {"1-25", "1-10"}) {
        SCOPED_TRACE(rows);
        const CommandResult built = run(kAuthor + " build" + screen + " --rows " + rows + " --block-out " +
                                        path("std.block") + " -o " + path("std"));
        ASSERT_EQ(built.exitCode, 0) << built.output;
        // The warning for tall art must stay away, since it goes by the rows kept and not by those
        // in the file.
        EXPECT_EQ(built.output.find("rows high"), std::string::npos) << built.output;
        const Bytes block = readBytes(path("std.block"));
        ASSERT_EQ(block.size(), kBlockSize);
        // The block is replaced in place, so without an extension or a trailer the program is
        // exactly as long as the player.
        EXPECT_EQ(readBytes(path("std")).size(), readBytes(kPlayer).size());
        // Only these rows match the reference. With 1-10 the block has the standard size too, but
        // the screen below row 10 is not the art's.
        if (std::string(rows) == "1-25") {
            EXPECT_EQ(block, readBytes(path("top.block")));
        }
    }
    // Rows 30-59 scroll, their first 25 rows on the screen.
    ASSERT_EQ(run(kAuthor + " build" + screen + " --rows 30-59 --block-out " + path("lower.block")).exitCode, 0);
    const Bytes lower = readBytes(path("lower.block"));
    // 30 rows take 4,800 bytes, so the file is 38,101 + 16 + 4,800 = 42,917 bytes.
    ASSERT_EQ(lower.size(), kBlockSize + kExtensionFields + 30 * kRowBytes);
    EXPECT_EQ(Bytes(lower.begin(), lower.begin() + 4000), rowsOf(bin, 29, 25));
    EXPECT_EQ(Bytes(lower.end() - 30 * kRowBytes, lower.end()), rowsOf(bin, 29, 30));
    // Columns 11-50 of each row, and blanks after them.
    ASSERT_EQ(
        run(kAuthor + " build" + screen + " --columns 11-50 --rows 1-25 --block-out " + path("narrow.block")).exitCode,
        0);
    const Bytes narrow = readBytes(path("narrow.block"));
    for (std::size_t row = 0; row < 25; ++row) {
        for (std::size_t column = 0; column < 80; ++column) {
            const std::size_t at = row * kRowBytes + column * 2;
            const Bytes cell(narrow.begin() + static_cast<std::ptrdiff_t>(at),
                             narrow.begin() + static_cast<std::ptrdiff_t>(at + 2));
            // The kept columns move to the left edge: column 0 of the result is the art's column
            // 11, ten cells or 20 bytes further on. Columns 11 to 50 are 40 cells, and the other
            // 40 are spaces in light grey on black, the usual text attribute 07.
            const Bytes expected = column < 40 ? Bytes{bin[at + 20], bin[at + 21]} : Bytes{0x20, 0x07};
            ASSERT_EQ(cell, expected) << "row " << row << ", column " << column;
        }
    }

    // The exit code tells two kinds of refusal apart. It is 2 when the option is wrong whatever
    // the art, as with 30-20 or an 81st column, and 3 when the option is well formed but this art
    // has no such rows or columns.
    const struct Refusal {
        const char* options;
        int exitCode;
        const char* message;
    } refusals[] = {
        {"--rows 25", 2, "--rows: takes FIRST-LAST, rows from 1 (1-25 for a standard screen), not \"25\""},
        {"--rows 0-25", 2, "not \"0-25\""},
        {"--rows 30-20", 2, "not \"30-20\""},
        {"--rows 1-x", 2, "not \"1-x\""},
        {"--rows 60-80", 3, "--rows 60-80 starts past the art's last row (it has 59 rows)"},
        {"--columns 1-81", 2, "--columns: takes FIRST-LAST, at most 80 columns from 1, not \"1-81\""},
        {"--columns 81-90", 3, "--columns 81-90 starts past the art's last column (it is 80 columns wide)"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.options);
        const CommandResult refused =
            run(kAuthor + " build" + screen + " " + refusal.options + " --block-out " + path("refused.block"));
        EXPECT_EQ(refused.exitCode, refusal.exitCode) << refused.output;
        EXPECT_NE(refused.output.find(refusal.message), std::string::npos) << refused.output;
        // Every round uses the same file name, so a refused build that left anything behind would
        // be caught here.
        EXPECT_FALSE(fs::exists(path("refused.block")));
    }
}

TEST_F(TallArtCommand, SelfScrollIsTheSpeedGivenInSixteenthsOfAScanLineAFrame) {
    const std::string build =
        kAuthor + " build --screen " + (kArt / "bs-alove.bin").string() + " --block-out " + path("speed.block");
    // The byte is the speed in rows times 16 lines times 16 parts, divided by 70.09 frames and
    // rounded: about 3.65 for each row a second. So 1 gives 3.65 and becomes 4, 3 gives 10.96 and
    // becomes 11, and 4.38 comes to 16. The last speeds that fit are 0.14, which gives 0.51 and
    // rounds up to 1, and 69.9, which gives 255.3 and rounds down to 255. An empty option shows
    // the default.
    const struct Speed {
        const char* option;
        uint8_t byte;
    } speeds[] = {{"", 11},
                  {"--self-scroll 3", 11},
                  {"--self-scroll 0", 0},
                  {"--self-scroll 4.38", 16},
                  {"--self-scroll 0.14", 1},
                  {"--self-scroll 69.9", 255},
                  {"--self-scroll 1", 4}};
    for (const Speed& speed : speeds) {
        SCOPED_TRACE(speed.option);
        const CommandResult built = run(build + " " + speed.option);
        ASSERT_EQ(built.exitCode, 0) << built.output;
        const Bytes block = readBytes(path("speed.block"));
        // Makes sure the byte at offset 14 is there before it is read; a standard block would end
        // before it.
        ASSERT_GT(block.size(), kBlockSize + 14);
        EXPECT_EQ(block[kBlockSize + 14], speed.byte);
    }
    // 0.1 would round to 0, the value a plain 0 gives, and 70 would round to 256, which does not
    // fit a byte. A negative speed and a word are refused in the same way, with the exit code for
    // a wrong option.
    for (const char* refused : {"0.1", "70", "-1", "fast"}) {
        SCOPED_TRACE(refused);
        const CommandResult built = run(build + " --self-scroll " + refused);
        EXPECT_EQ(built.exitCode, 2) << built.output;
        EXPECT_NE(built.output.find("--self-scroll"), std::string::npos) << built.output;
    }
    // Art of 25 rows has nothing to scroll. The option is then not an error: the command says so,
    // ends with 0 and writes a standard block.
    const CommandResult standard = run(kAuthor + " build --screen " + (kArt / "endoom.bin").string() +
                                       " --self-scroll 3 --block-out " + path("std.block"));
    EXPECT_EQ(standard.exitCode, 0) << standard.output;
    EXPECT_NE(standard.output.find("--self-scroll: the screen keeps 25 rows or fewer"), std::string::npos)
        << standard.output;
    EXPECT_EQ(readBytes(path("std.block")).size(), kBlockSize);
}

TEST_F(TallArtCommand, AnEarlierBuildServesAsATemplate) {
    const std::string screen = " --screen " + (kArt / "bs-alove.bin").string();
    ASSERT_EQ(run(kAuthor + " build" + screen + " -o " + path("first")).exitCode, 0);
    // Its extension is left out, and the new one put in its place.
    ASSERT_EQ(run(kAuthor + " build" + screen + " --rows 1-40 --template " + path("first") + " -o " + path("second"))
                  .exitCode,
              0);
    // The size is worked out from the bare player, not from the first build. Had the 59 rows of
    // the template's extension stayed, the file would be longer by them.
    const std::size_t playerSize = readBytes(kPlayer).size();
    EXPECT_EQ(readBytes(path("second")).size(), playerSize + kExtensionFields + 40 * kRowBytes + kTrailer);
    EXPECT_NE(run(kAuthor + " info " + path("second")).output.find("tall screen:    40 rows"), std::string::npos);
    // Standard art from it is the player with that block and nothing after.
    const std::string endoom = " --screen " + (kArt / "endoom.bin").string();
    ASSERT_EQ(run(kAuthor + " build" + endoom + " --template " + path("first") + " -o " + path("from-tall")).exitCode,
              0);
    ASSERT_EQ(run(kAuthor + " build" + endoom + " -o " + path("from-player")).exitCode, 0);
    // Equal byte for byte, so building from a tall template leaves no trace of its extension or
    // trailer in a standard program.
    EXPECT_EQ(readBytes(path("from-tall")), readBytes(path("from-player")));
    EXPECT_EQ(readBytes(path("from-player")).size(), playerSize);
}

#ifdef TEXTSHOW_DOS_PLAYER
TEST_F(TallArtCommand, TheDosPlayerCarriesAtMost3000Rows) {
    // One row over the limit, so the refusal and the build with --rows 1-3000 try both sides of it
    // with the same file.
    writeBytes(path("tall.bin"), rowsOfArt(3'001));
    const std::string build = kAuthor + " build --target dos --template " + std::string(TEXTSHOW_DOS_PLAYER) +
                              " --screen " + path("tall.bin");
    const CommandResult refused = run(build + " -o " + path("TALL.EXE"));
    EXPECT_EQ(refused.exitCode, 3) << refused.output;
    EXPECT_NE(refused.output.find("the DOS player holds at most 3,000 rows in conventional memory; this art keeps "
                                  "3,001: choose rows with --rows FIRST-LAST"),
              std::string::npos)
        << refused.output;
    EXPECT_FALSE(fs::exists(path("TALL.EXE")));

    // The limit is on the rows kept, not on those in the art, so the same 3,001-row file is taken
    // once --rows leaves one out.
    const CommandResult built = run(build + " --rows 1-3000 -o " + path("TALL.EXE"));
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const Bytes exe = readBytes(path("TALL.EXE"));
    const Bytes player = readBytes(TEXTSHOW_DOS_PLAYER);
    const std::size_t extension = kExtensionFields + 3'000 * kRowBytes;
    ASSERT_EQ(exe.size(), player.size() + extension + kTrailer);
    // The MZ image is the player's but for its block; the extension follows.
    EXPECT_TRUE(std::equal(player.begin(), player.begin() + 0x40, exe.begin()));
    const Bytes art = rowsOfArt(3'000);
    // The cells are the extension's last part and end where the trailer starts. Art made with
    // 3,000 rows can be compared with the cut 3,001, because a row's content does not depend on
    // how many follow.
    EXPECT_TRUE(std::equal(art.begin(), art.end(), exe.end() - kTrailer - 3'000 * kRowBytes));
    EXPECT_NE(run(kAuthor + " info " + path("TALL.EXE")).output.find("tall screen:    3000 rows"), std::string::npos);
    // The host player takes the whole piece, and more.
    writeBytes(path("taller.bin"), rowsOfArt(10'000));
    // More than three times what the DOS player takes, to show that its limit is not applied to
    // the host player.
    const CommandResult host = run(kAuthor + " build --screen " + path("taller.bin") + " -o " + path("taller"));
    ASSERT_EQ(host.exitCode, 0) << host.output;
    EXPECT_NE(run(kAuthor + " info " + path("taller")).output.find("tall screen:    10000 rows"), std::string::npos);
}
#endif

// Bytes with a little-endian word at `at`.
Bytes withWord(Bytes bytes, std::size_t at, uint32_t value, int size) {
    // Writes `size` bytes, lowest first: 60 in two bytes is 3C 00. The size may be at most 4, as a
    // shift by 32 or more is undefined for a 32-bit value.
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
    return bytes;
}

TEST_F(TallArtCommand, AnExtensionThatLiesIsRefused) {
    ASSERT_EQ(run(kAuthor + " build --screen " + (kArt / "bs-alove.bin").string() + " -o " + path("tall") +
                  " --block-out " + path("tall.block"))
                  .exitCode,
              0);
    const Bytes block = readBytes(path("tall.block"));
    const Bytes exe = readBytes(path("tall"));
    const std::size_t extension = block.size() - kBlockSize;
    // Where the extension starts in the program: counted back from the end, past the trailer and
    // the extension, whose size is known from the block file. The same field offsets then serve
    // both kinds of file.
    const std::size_t exeExtension = exe.size() - kTrailer - extension;
    // Within an extension the version is at byte 4, the length at byte 6 and the row count at byte
    // 12. Each case changes one of these, the trailer's size or the file's end, and leaves the
    // rest as built. A count of 60 rows clashes with a length made for 59. The length 59 x 160 + 7
    // is one more than the 6 field bytes and 9,440 cell bytes that follow it.
    const struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
        // Left out by the block cases, which then get false; a block file is not tried as a
        // template.
        bool player = false;  // a player, which serves as a template too
    } cases[] = {
        {"a block whose row count runs past its cells", withWord(block, kBlockSize + 12, 60, 2),
         "is an extended block whose extension does not read: the extension's length is not that of its fields and "
         "cells"},
        {"a block of an unknown version", withWord(block, kBlockSize + 4, 3, 2),
         "the extension is of a version this program does not know"},
        {"a block whose length runs past the file", withWord(block, kBlockSize + 6, 59 * 160 + 7, 4),
         "the extension ends before its header or its length says"},
        {"a block cut short", Bytes(block.begin(), block.end() - 1),
         "the extension ends before its header or its length says"},
        {"a player whose trailer runs past the file", withWord(exe, exe.size() - kTrailer, 0x7FFFFFFF, 4),
         "carries a damaged extension: its extension's trailer gives a size of 2147483647 bytes, more than the file "
         "holds",
         true},
        {"a player whose extension is of an unknown version", withWord(exe, exeExtension + 4, 9, 2),
         "carries a damaged extension: the extension its trailer gives does not read: the extension is of a version",
         true},
        {"a player whose rows run past its extension", withWord(exe, exeExtension + 12, 0xFFFF, 2),
         "the extension's length is not that of its fields and cells", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        writeBytes(path("lying"), test.bytes);
        // A file written through a stream does not get the execute permission on Unix-like
        // systems, while a real player is a program that can be run.
        fs::permissions(path("lying"), fs::perms::owner_all);
        // Every command that reads a presentation is tried, since each of them must refuse the
        // file with the same reason and not just `info`.
        std::vector<std::string> commands = {" info " + path("lying"),
                                             " extract " + path("lying") + " -d " + path("out"),
                                             " play " + path("lying") + " --display none"};
        if (test.player) {
            commands.push_back(" build --screen " + (kArt / "endoom.bin").string() + " --template " + path("lying") +
                               " -o " + path("built"));
        }
        for (const std::string& command : commands) {
            SCOPED_TRACE(command);
            const CommandResult refused = run(kAuthor + command);
            EXPECT_EQ(refused.exitCode, 3) << refused.output;
            EXPECT_NE(refused.output.find(test.message), std::string::npos) << refused.output;
        }
        // A refusal has to come before anything is written: neither the folder for `extract` nor
        // the program from `build` may be there.
        EXPECT_FALSE(fs::exists(path("out")));
        EXPECT_FALSE(fs::exists(path("built")));
    }
}

}  // namespace

namespace {

// --loop asks the song to start again whenever it ends at the prompt: art of
// 25 rows then carries an extension with no tall screen, only the flag;
// without it (the default) the block stays the standard block.
TEST_F(TallArtCommand, LoopMakesTheSongStartAgainAndInfoSaysSo) {
    const fs::path endoom = kArt / "endoom.bin";
    ASSERT_EQ(run(kAuthor + " build --screen " + endoom.string() + " -o " + path("once") + " --block-out " +
                  path("once.block"))
                  .exitCode,
              0);
    ASSERT_EQ(run(kAuthor + " build --screen " + endoom.string() + " --loop -o " + path("loops") + " --block-out " +
                  path("loops.block"))
                  .exitCode,
              0);
    const Bytes once = readBytes(path("once.block"));
    const Bytes loops = readBytes(path("loops.block"));
    EXPECT_EQ(once.size(), kBlockSize) << "a song that plays once keeps the standard block";
    // 38,101 + 16 = 38,117 bytes. The extension's header and fields are there in full even with no
    // cells after them.
    ASSERT_EQ(loops.size(), kBlockSize + kExtensionFields) << "the flag alone, no rows";
    EXPECT_TRUE(std::equal(once.begin(), once.end(), loops.begin())) << "the same block before its extension";
    // Byte 15 is the last of the extension's 16 and sits right after the self-scroll speed at byte
    // 14.
    EXPECT_EQ(loops[kBlockSize + 15], 0x01) << "the flag";

    // The program and the block file must both tell of the flag, in the plain text as well as in
    // the JSON.
    for (const std::string& which : {std::string("loops"), std::string("loops.block")}) {
        const CommandResult info = run(kAuthor + " info " + path(which));
        EXPECT_NE(info.output.find("song loops:     yes"), std::string::npos) << which << "\n" << info.output;
        const CommandResult json = run(kAuthor + " info --json " + path(which));
        EXPECT_NE(json.output.find("\"loopSong\": true"), std::string::npos) << which << "\n" << json.output;
    }
    EXPECT_NE(run(kAuthor + " info " + path("once")).output.find("song loops:     no"), std::string::npos);
    // Tall art takes the flag beside its rows.
    ASSERT_EQ(run(kAuthor + " build --screen " + (kArt / "bs-alove.bin").string() + " --loop --block-out " +
                  path("tall.block") + " -o " + path("tall"))
                  .exitCode,
              0);
    const Bytes tall = readBytes(path("tall.block"));
    // Longer than the header and fields alone, so the rows are there as well, and the flag below
    // is found at the same offset as without them.
    ASSERT_GT(tall.size(), kBlockSize + kExtensionFields);
    EXPECT_EQ(tall[kBlockSize + 15], 0x01);
}

}  // namespace
