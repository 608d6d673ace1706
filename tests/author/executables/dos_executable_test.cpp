// The DOS player's block, found through the record its linker script writes
// into the MZ header, and textshow-author's DOS copies.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "author/executables/dos_executable.h"
#include "author/executables/executable_block.h"
#include "support/file_contents.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

// An MZ header of `headerParagraphs` with the block record.
std::vector<uint8_t> header(const char* magic, uint32_t offset, uint16_t size, uint16_t headerParagraphs = 3) {
    // The record starts at 0x1C with four magic bytes, then the block's offset in four bytes and
    // its size in two, both little-endian. Offset 9792 is 0x2640 and is stored as 40 26 00 00;
    // size 38101 is 0x94D5 and is stored as D5 94.
    std::vector<uint8_t> bytes(author::kDosHeaderBytesRead, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // The MZ format counts the header in 16-byte paragraphs, so the default of 3 means 48 bytes.
    // The case with a block at offset 16 relies on this to lie inside the header.
    bytes[8] = static_cast<uint8_t>(headerParagraphs);
    for (int i = 0; i < 4; ++i) {
        // The magic is read by index, exactly four characters, and not as a C string. That lets a
        // case pass four zero bytes to stand for a program without the record.
        bytes[0x1C + static_cast<std::size_t>(i)] = static_cast<uint8_t>(magic[i]);
        bytes[0x20 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(offset >> (8 * i));
    }
    bytes[0x24] = static_cast<uint8_t>(size & 0xFF);
    bytes[0x25] = static_cast<uint8_t>(size >> 8);
    return bytes;
}

// Offsets count from the start of the file. The block that just fits starts at 48,000 - 38,101 =
// 9899 and ends at 48,000. The one past the end starts at 9993 and ends at 48,094, in a file of
// 47,900 bytes. With offset 0xFFFFFFFF the end would wrap to 38,100 in 32-bit arithmetic and seem
// to fit, so that case needs a wider sum.
TEST(DosExecutable, TheHeaderRecordLocatesTheBlock) {
    const uint64_t fileSize = 48'000;
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t fileSize;
        const char* fragment;  // nullptr: found
    } cases[] = {
        {"the player's own", header("TSBK", 9792, 38101), fileSize, nullptr},
        {"a block ending at the file's end", header("TSBK", 48'000 - 38101, 38101), fileSize, nullptr},
        {"another program", header("\0\0\0\0", 9792, 38101), fileSize, "names no presentation block"},
        {"a record of another size", header("TSBK", 9792, 38100), fileSize, "38100 bytes, not 38,101"},
        {"a block past the end", header("TSBK", 9793 + 200, 38101), 48'000 - 200 + 100, "outside its load image"},
        {"a block inside the header", header("TSBK", 16, 38101), fileSize, "outside its load image"},
        {"an offset past the file", header("TSBK", 0xFFFFFFFF, 38101), fileSize, "outside its load image"},
        {"a header cut short", std::vector<uint8_t>{'M', 'Z', 0, 0}, 4, "too short"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        author::BlockLocation location;
        std::string reason;
        const bool found = author::locateDosBlock(test.bytes, test.fileSize, location, reason);
        // A null fragment marks the cases that must succeed; the others must fail and give a
        // reason that contains the fragment.
        if (test.fragment == nullptr) {
            ASSERT_TRUE(found) << reason;
            EXPECT_EQ(location.kind, author::ExecutableKind::Dos);
            EXPECT_EQ(location.size, 38101u);
        } else {
            EXPECT_FALSE(found);
            EXPECT_NE(reason.find(test.fragment), std::string::npos) << reason;
        }
    }
}

#ifdef TEXTSHOW_DOS_PLAYER

using testing_support::readBytes;

// The process ID in the folder's name keeps test processes that run at the same time apart. The
// constructor clears the folder first, since an earlier run that was killed may have left one
// under the same number. The destructor also runs after a failed ASSERT, which only returns from
// the test body.
class DosCopies : public ::testing::Test {
protected:
    DosCopies() : folder_(fs::temp_directory_path() / ("textshow-dos-copies-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~DosCopies() override { fs::remove_all(folder_); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    fs::path folder_;
};

// A DOS copy differs from TEXTSHOW.EXE in the block only, and reads back.
TEST_F(DosCopies, BuildWritesTheBlockIntoACopyThatReadsBack) {
    const std::string author = TEXTSHOW_AUTHOR_EXECUTABLE;
    const fs::path art = fs::path(TEXTSHOW_ART_FIXTURES_DIR) / "endoom.bin";
    const fs::path song = TEXTSHOW_BUILTIN_SONG_CMF;
    const auto built = testing_support::runCommand(author + " build --target dos --screen " + art.string() +
                                                   " --song " + song.string() +
                                                   " --open fold --reveal unfold --prompt-row 7 -o " +
                                                   path("SHOW.EXE"));
    ASSERT_EQ(built.exitCode, 0) << built.output;

    author::BlockLocation location;
    std::string error;
    // The block is located in the copy itself, and that range is what the comparison below leaves
    // out.
    ASSERT_TRUE(author::findBlockSection(path("SHOW.EXE"), location, error)) << error;
    const std::vector<uint8_t> templateBytes = readBytes(TEXTSHOW_DOS_PLAYER);
    const std::vector<uint8_t> copy = readBytes(path("SHOW.EXE"));
    // Equal sizes must be settled first, because the loop indexes both files with one counter.
    ASSERT_EQ(copy.size(), templateBytes.size());
    for (std::size_t i = 0; i < copy.size(); ++i) {
        if (i < location.fileOffset || i >= location.fileOffset + location.size) {
            ASSERT_EQ(copy[i], templateBytes[i]) << "byte " << i << " outside the block";
        }
    }

    const auto extracted = testing_support::runCommand(author + " extract " + path("SHOW.EXE") + " -d " + path("out"));
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
    EXPECT_EQ(readBytes(path("out/screen.bin")), readBytes(art));
    // The song is extracted up to its end of track.
    const std::vector<uint8_t> extractedSong = readBytes(path("out/song.cmf"));
    const std::vector<uint8_t> givenSong = readBytes(song);
    // An empty or tiny song would pass the prefix comparison below without proving much, hence the
    // lower limit. The upper limit keeps std::equal from reading past the end of the given song.
    ASSERT_GT(extractedSong.size(), 1000u);
    ASSERT_LE(extractedSong.size(), givenSong.size());
    EXPECT_TRUE(std::equal(extractedSong.begin(), extractedSong.end(), givenSong.begin()));
    // The effect and the prompt row were given on the build command line, so finding them here
    // shows that the options went through the block and back.
    const auto info = testing_support::runCommand(author + " info " + path("SHOW.EXE"));
    EXPECT_NE(info.output.find("opening effect: fold"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("prompt row:     7"), std::string::npos) << info.output;
}

// The first case gives the DOS target another kind of player, the second gives the DOS player
// without the DOS target, and the third names no known target. OUT.EXE is a valid 8.3 name, so the
// name rule cannot be what refuses the build.
TEST_F(DosCopies, TheTargetAndTheTemplateMustAgree) {
    const std::string author = TEXTSHOW_AUTHOR_EXECUTABLE;
    const std::string screen = (fs::path(TEXTSHOW_ART_FIXTURES_DIR) / "endoom.bin").string();
    const struct Case {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--target dos --template " + std::string(TEXTSHOW_EXECUTABLE), "not a DOS player"},
        {"--template " + std::string(TEXTSHOW_DOS_PLAYER), "build it with --target dos"},
        {"--target vax", "unknown --target"},
    };
    for (const Case& test : cases) {
        const auto result = testing_support::runCommand(author + " build --screen " + screen + " " + test.arguments +
                                                        " -o " + path("OUT.EXE"));
        EXPECT_NE(result.exitCode, 0) << test.arguments;
        EXPECT_NE(result.output.find(test.message), std::string::npos) << test.arguments << "\n" << result.output;
        EXPECT_FALSE(fs::exists(path("OUT.EXE"))) << test.arguments;
    }
}

#endif

}  // namespace
