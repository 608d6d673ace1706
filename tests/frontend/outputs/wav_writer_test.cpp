/*
 * Checks WavWriter by recording known samples into the test's folder and reading the finished file
 * back byte by byte. A recording runs open, then append, then finish; the tests go through that
 * sequence whole, cut short, repeated and out of order. Sample data comes from makeTestSamples as
 * interleaved left and right values, and the read helpers decode the little-endian header and
 * samples independently of the writer. The folder's contents are checked as well as the file,
 * because an unfinished or failed recording must leave nothing new behind.
 */
#include "frontend/outputs/wav_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;
using testing_support::LeftAtPath;
using testing_support::readBytes;

// The bytes 0x34, 0x12 give 0x1234. There is no bounds check here or in the two helpers below, so
// callers assert the file's size first.
uint16_t read16(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t read32(const std::vector<uint8_t>& bytes, std::size_t offset) {
    // Each byte is widened before it is shifted: as a plain int, a byte of 0x80 or more shifted by
    // 24 would reach the sign bit.
    return uint32_t{bytes[offset]} | (uint32_t{bytes[offset + 1]} << 8) |
           (uint32_t{bytes[offset + 2]} << 16) | (uint32_t{bytes[offset + 3]} << 24);
}

// Takes exactly four characters, so the trailing space in "fmt " counts in the comparison.
std::string readTag(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
}

// Left and right differ in every frame, their bytes differ from each other
// (a byte swap shows), and the extremes and both signs appear: a channel
// swap, a byte-order slip, a sign fault or a dropped frame all change the
// file.
std::vector<int16_t> makeTestSamples(std::size_t frames) {
    const int16_t fixed[] = {0x1234, -0x1235, 32767, -32768, -1, 1, 0, 0x00FF, 0x7F01, -0x0100};
    std::vector<int16_t> samples;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // The ten fixed values fill frames 0 to 4; the formulas take over from frame 5, which gets
        // -19815 and 14545.
        if (2 * frame + 1 < std::size(fixed)) {
            samples.push_back(fixed[2 * frame]);
            samples.push_back(fixed[2 * frame + 1]);
        } else {
            // The arithmetic is unsigned and wraps, and the cast keeps the low 16 bits, so long
            // recordings still get both signs. The two channels never meet: that would need 128 *
            // frame to equal 35000 modulo 65536, and 35000 is not a multiple of 128.
            samples.push_back(static_cast<int16_t>(frame * 37 - 20000));
            samples.push_back(static_cast<int16_t>(15000 - frame * 91));
        }
    }
    return samples;
}

class WavWriterTest : public testing_support::TempFolderTest {
protected:
    WavWriterTest() : TempFolderTest("wav_writer_test_") {}
};

TEST_F(WavWriterTest, HeaderDescribesPcmStereo) {
    struct Case {
        uint32_t rateHz;
        std::size_t frames;
    };
    // Zero frames must still give a complete file of 44 header bytes. Every case records to the
    // same path, so each one after the first also replaces an earlier file.
    const Case cases[] = {{49716, 0}, {44100, 1}, {48000, 1500}, {22050, 3}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.rateHz) + " Hz, " + std::to_string(testCase.frames) +
                     " frames");
        const fs::path path = folder / "audio.wav";
        const std::vector<int16_t> samples = makeTestSamples(testCase.frames);
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path.string(), testCase.rateHz, error)) << error;
        writer.append(samples.data(), testCase.frames);
        EXPECT_EQ(writer.framesWritten(), testCase.frames);
        ASSERT_TRUE(writer.finish(error)) << error;
        EXPECT_FALSE(writer.isOpen());

        const std::vector<uint8_t> bytes = readBytes(path);
        // A frame is two channels of two bytes, so 1500 frames make 6000 data bytes and a file of
        // 6044.
        const uint32_t dataBytes = static_cast<uint32_t>(testCase.frames * 4);
        ASSERT_EQ(bytes.size(), 44 + dataBytes);
        EXPECT_EQ(readTag(bytes, 0), "RIFF");
        // The RIFF size leaves out the tag and the size field itself, 8 bytes in all: 44 - 8 = 36
        // plus the data.
        EXPECT_EQ(read32(bytes, 4), 36 + dataBytes) << "RIFF size";
        EXPECT_EQ(readTag(bytes, 8), "WAVE");
        EXPECT_EQ(readTag(bytes, 12), "fmt ");
        EXPECT_EQ(read32(bytes, 16), 16u) << "fmt size";
        EXPECT_EQ(read16(bytes, 20), 1) << "format: PCM";
        EXPECT_EQ(read16(bytes, 22), 2) << "channels";
        EXPECT_EQ(read32(bytes, 24), testCase.rateHz) << "sample rate";
        EXPECT_EQ(read32(bytes, 28), testCase.rateHz * 4) << "byte rate";
        EXPECT_EQ(read16(bytes, 32), 4) << "block align";
        EXPECT_EQ(read16(bytes, 34), 16) << "bits per sample";
        EXPECT_EQ(readTag(bytes, 36), "data");
        EXPECT_EQ(read32(bytes, 40), dataBytes) << "data size";
        EXPECT_EQ(folderContents(), (std::set<std::string>{"audio.wav"}));
    }
}

TEST_F(WavWriterTest, RoundTripKeepsEverySampleInOrder) {
    const fs::path path = folder / "audio.wav";
    const std::vector<int16_t> samples = makeTestSamples(2000);
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path.string(), 49716, error)) << error;
    // Appended in pieces of uneven size, as a chip's chunks arrive.
    std::size_t frame = 0;
    // The pieces add up to 2000 frames. The empty one in the middle must neither add a frame nor
    // disturb the next piece.
    for (const std::size_t piece : {1u, 3u, 1024u, 0u, 971u, 1u}) {
        // The offset is doubled because append counts frames while the pointer steps over single
        // samples.
        writer.append(samples.data() + 2 * frame, piece);
        frame += piece;
    }
    ASSERT_EQ(frame, 2000u);
    ASSERT_TRUE(writer.finish(error)) << error;

    const std::vector<uint8_t> bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 44 + samples.size() * 2);
    std::vector<int16_t> decoded;
    for (std::size_t offset = 44; offset < bytes.size(); offset += 2) {
        // The cast brings the sign back: 0xEDCB becomes -0x1235.
        decoded.push_back(static_cast<int16_t>(read16(bytes, offset)));
    }
    EXPECT_EQ(decoded, samples);
    // Little-endian, left first: the first frame is 0x1234, -0x1235.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 44, bytes.begin() + 48)),
              (std::vector<uint8_t>{0x34, 0x12, 0xCB, 0xED}));
}

TEST_F(WavWriterTest, NothingAppearsAtThePathUntilFinish) {
    const fs::path path = folder / "audio.wav";
    const std::vector<int16_t> samples = makeTestSamples(10);
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path.string(), 44100, error)) << error;
    writer.append(samples.data(), 10);
    EXPECT_FALSE(fs::exists(path));
    // The recording so far lives in one temporary file beside it.
    EXPECT_EQ(folderContents().size(), 1u);
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_EQ(folderContents(), (std::set<std::string>{"audio.wav"}));
}

TEST_F(WavWriterTest, FinishingAgainReplacesTheFile) {
    const fs::path path = folder / "audio.wav";
    const std::vector<int16_t> samples = makeTestSamples(10);
    std::string error;
    WavWriter writer;
    ASSERT_TRUE(writer.open(path.string(), 44100, error)) << error;
    writer.append(samples.data(), 10);
    ASSERT_TRUE(writer.finish(error)) << error;
    // The same writer records again, shorter, to the same place.
    ASSERT_TRUE(writer.open(path.string(), 22050, error)) << error;
    writer.append(samples.data(), 2);
    // The count starts afresh with each open; a total carried over would be 12.
    EXPECT_EQ(writer.framesWritten(), 2u);
    ASSERT_TRUE(writer.finish(error)) << error;
    const std::vector<uint8_t> bytes = readBytes(path);
    // Two frames take 8 bytes. Anything left of the first recording, which took 84 bytes in all,
    // would show in the size.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    EXPECT_EQ(read32(bytes, 24), 22050u);
    EXPECT_EQ(folderContents(), (std::set<std::string>{"audio.wav"}));
}

TEST_F(WavWriterTest, AbandonedRecordingLeavesNoFile) {
    const fs::path path = folder / "audio.wav";
    const std::vector<int16_t> samples = makeTestSamples(10);
    {
        // The inner block destroys the writer without a finish, so its destructor has to remove
        // the temporary file before the folder is examined.
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path.string(), 44100, error)) << error;
        writer.append(samples.data(), 10);
    }
    EXPECT_TRUE(folderContents().empty());
}

// What each failure case spoils: the first two the path, ZeroRate the argument to open, and
// TooLong the amount appended.
enum class BadRecording { MissingFolder, PathIsFolder, ZeroRate, TooLong };

TEST_F(WavWriterTest, FailuresLeaveNoFile) {
    struct Case {
        const char* label;
        BadRecording kind;
        const char* errorFragment;
    };
    const Case cases[] = {
        {"missing folder", BadRecording::MissingFolder, "No such file or directory"},
        // The temporary file is written in full and only the rename fails,
        // so this also checks that the temporary is removed.
        {"path is a folder", BadRecording::PathIsFolder, "it is a folder"},
        {"zero rate", BadRecording::ZeroRate, "sample rate 0 Hz"},
        {"too long", BadRecording::TooLong, "longer than a WAV file can hold"},
    };
    const std::vector<int16_t> samples = makeTestSamples(10);
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        fs::path path = folder / "audio.wav";
        uint32_t rateHz = 44100;
        switch (testCase.kind) {
        case BadRecording::MissingFolder:
            path = folder / "missing" / "audio.wav";
            break;
        case BadRecording::PathIsFolder:
            fs::create_directory(path);
            break;
        case BadRecording::ZeroRate:
            rateHz = 0;
            break;
        case BadRecording::TooLong:
            break;
        }
        // Taken after the switch, so the folder made for PathIsFolder counts as already there.
        const std::set<std::string> before = folderContents();

        WavWriter writer;
        std::string error;
        // A case may fail in open or in finish; the test accepts either. Nothing is read from
        // append itself, so an overlong recording has to be reported by finish.
        bool succeeded = writer.open(path.string(), rateHz, error);
        if (succeeded) {
            writer.append(samples.data(), 10);
            // Ten frames are already in, so this piece takes the total ten past kMaxFrames: the
            // limit applies to the whole recording, not to one call.
            if (testCase.kind == BadRecording::TooLong) {
                // The limit is checked before a single sample is read, so
                // the short buffer is never overrun.
                writer.append(samples.data(), WavWriter::kMaxFrames);
            }
            succeeded = writer.finish(error);
        }
        EXPECT_FALSE(succeeded);
        // A failure also closes the writer, whichever step it came from.
        EXPECT_FALSE(writer.isOpen());
        // The folder standing at the path must survive the failed rename; in the other cases the
        // path must stay empty.
        const LeftAtPath left = testCase.kind == BadRecording::PathIsFolder
                                    ? LeftAtPath::TheTestsFolder
                                    : LeftAtPath::Nothing;
        expectNothingLeftBehind(path, error, testCase.errorFragment, before, left);
    }
}

TEST_F(WavWriterTest, MisuseIsReported) {
    const fs::path path = folder / "audio.wav";
    WavWriter writer;
    std::string error;
    EXPECT_FALSE(writer.finish(error));
    EXPECT_NE(error.find("none is open"), std::string::npos) << error;

    ASSERT_TRUE(writer.open(path.string(), 44100, error)) << error;
    // Cleared so that the text checked below can only come from the second open.
    error.clear();
    EXPECT_FALSE(writer.open((folder / "other.wav").string(), 44100, error));
    EXPECT_NE(error.find("still open"), std::string::npos) << error;
    // The first recording is unharmed.
    ASSERT_TRUE(writer.finish(error)) << error;
    // The refused open must not have created other.wav or a temporary file for it.
    EXPECT_EQ(folderContents(), (std::set<std::string>{"audio.wav"}));
}

}  // namespace
}  // namespace frontend
