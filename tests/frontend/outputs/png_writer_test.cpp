/*
 * Checks writePng and readPng against each other and against libpng's own simplified reader and
 * writer, so that a mistake shared by both functions still shows. Most tests write a small
 * generated picture to a temporary folder, then decode it again or walk the raw bytes of the PNG.
 * Files that writePng does not make, such as RGBA, grey and palette ones, come from libpng
 * directly and go through readPng. The table-driven failure tests check what is left after a
 * refusal: no stray file after a write, untouched output arguments after a read. Pixels are 32-bit
 * words whose bytes in memory are red, green, blue and alpha.
 */
#include "frontend/outputs/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/temp_folder.h"
#include "support/frame_pixels.h"

namespace frontend {
namespace {

using testing_support::Rgb;

namespace fs = std::filesystem;
using testing_support::LeftAtPath;
using testing_support::readBytes;

// Builds a pixel from its bytes in memory order, as the frame layout has it.
uint32_t makePixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    // Copying the bytes rather than shifting them into a word keeps red first in memory whatever
    // the host's byte order, so expected values built here hold on either kind of host.
    const uint8_t bytes[4] = {red, green, blue, alpha};
    uint32_t pixel = 0;
    memcpy(&pixel, bytes, sizeof bytes);
    return pixel;
}

// The sides differ, so swapped width and height show. A row is also 7 x 3 = 21 bytes of RGB, not a
// multiple of 4, so rows padded to a word boundary would shift the pixels after the first row.
constexpr int kTestWidth = 7;
constexpr int kTestHeight = 3;

// Red climbs along a row, green down a column and blue falls across both,
// and no pixel has two equal channels: a channel swap, a mirrored row, a
// flipped image or an off-by-one stride all change some pixel.
Rgb testColour(int x, int y) {
    // The factors keep each channel within a byte for the whole 7 x 3 picture: red runs from 20 to
    // 200, green is 45, 115 or 185, and blue falls from 251 to 251 - 54 - 82 = 115. A larger test
    // picture would make the casts wrap, and distinct pixels could then look alike.
    return Rgb{static_cast<uint8_t>(20 + 30 * x), static_cast<uint8_t>(45 + 70 * y),
               static_cast<uint8_t>(251 - 9 * x - 41 * y)};
}

// Rows go top to bottom and pixels left to right, so pixel (x, y) is at index y * kTestWidth + x,
// which the tests below rely on. Alpha runs from 0 to 96 and is never 0xFF, the value a decoded
// picture must have.
std::vector<uint32_t> makeTestImage() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kTestHeight; ++y) {
        for (int x = 0; x < kTestWidth; ++x) {
            const Rgb colour = testColour(x, y);
            // Alpha varies too, so that a writer which kept it would show.
            pixels.push_back(
                makePixel(colour.red, colour.green, colour.blue, static_cast<uint8_t>(x * 16)));
        }
    }
    return pixels;
}

// Replaces whatever the path held. The stream closes when the function returns, so the bytes are
// flushed before a caller opens the file again.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
}

// PNG stores its integers with the highest byte first: 0, 0, 0, 13 gives 13. The caller must make
// sure that four bytes follow the offset, since nothing is checked here.
uint32_t readBigEndian32(const std::vector<uint8_t>& bytes, size_t offset) {
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
           (uint32_t{bytes[offset + 2]} << 8) | uint32_t{bytes[offset + 3]};
}

// Decodes a file with libpng's simplified reader, which shares no code with
// readPng, into 8-bit RGB. Empty on failure.
std::vector<uint8_t> decodeIndependently(const fs::path& path, uint32_t& width,
                                         uint32_t& height) {
    // The simplified API wants the structure zeroed and its version set before the first call.
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    // Opening the file reads only its header, which gives the size for the buffer. Asking for RGB
    // fixes three bytes a pixel, and the row stride of 0 passed below means rows packed without
    // padding.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(size_t{image.width} * image.height * 3);
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    // The size is handed out only after a full decode, so a caller that starts from 0 x 0 sees a
    // failure in the size as well as in the empty result.
    width = image.width;
    height = image.height;
    return rgb;
}

// Encodes with libpng's simplified writer, for files readPng must accept or
// refuse that writePng never makes.
bool encodeIndependently(const fs::path& path, uint32_t format, uint32_t width, uint32_t height,
                         const std::vector<uint8_t>& samples) {
    // The samples must hold width x height pixels in the given format, packed without padding,
    // because the row stride passed is 0. The other 0 leaves 8-bit output unforced, and the null
    // pointer means there is no colour map.
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.format = format;
    image.width = width;
    image.height = height;
    return png_image_write_to_file(&image, path.c_str(), 0, samples.data(), 0, nullptr) != 0;
}

// The base class supplies the folder the tests write in and folderContents(), which lists it so
// that a forgotten temporary file shows up.
class PngWriterTest : public testing_support::TempFolderTest {
protected:
    PngWriterTest() : TempFolderTest("png_writer_test_") {}
};

// The expected pixels are rebuilt from testColour with alpha 0xFF instead of being compared with
// the source, whose alpha varies: the file holds no alpha, and readPng must fill in opaque.
TEST_F(PngWriterTest, RoundTripKeepsEveryPixelAndDropsAlpha) {
    const std::vector<uint32_t> pixels = makeTestImage();
    const fs::path path = folder / "frame.png";
    std::string error;
    ASSERT_TRUE(writePng(path.string(), pixels.data(), kTestWidth, kTestHeight, error)) << error;

    std::vector<uint32_t> decoded;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(readPng(path.string(), decoded, width, height, error)) << error;
    ASSERT_EQ(width, kTestWidth);
    ASSERT_EQ(height, kTestHeight);
    ASSERT_EQ(decoded.size(), pixels.size());
    for (int y = 0; y < kTestHeight; ++y) {
        for (int x = 0; x < kTestWidth; ++x) {
            const Rgb colour = testColour(x, y);
            EXPECT_EQ(decoded[static_cast<size_t>(y * kTestWidth + x)],
                      makePixel(colour.red, colour.green, colour.blue, 0xFF))
                << "at " << x << "," << y;
        }
    }
}

// A writer and reader that made the same mistake would agree with each
// other; a second decoder catches that.
TEST_F(PngWriterTest, IndependentDecoderSeesTheSameColours) {
    const std::vector<uint32_t> pixels = makeTestImage();
    const fs::path path = folder / "frame.png";
    std::string error;
    ASSERT_TRUE(writePng(path.string(), pixels.data(), kTestWidth, kTestHeight, error)) << error;

    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t> rgb = decodeIndependently(path, width, height);
    ASSERT_EQ(width, uint32_t{kTestWidth});
    ASSERT_EQ(height, uint32_t{kTestHeight});
    ASSERT_EQ(rgb.size(), size_t{kTestWidth * kTestHeight * 3});
    for (int y = 0; y < kTestHeight; ++y) {
        for (int x = 0; x < kTestWidth; ++x) {
            // The decoder returns three bytes a pixel, so pixel (2, 1) starts at (1 x 7 + 2) x 3 =
            // 27.
            const size_t at = static_cast<size_t>(y * kTestWidth + x) * 3;
            EXPECT_EQ((Rgb{rgb[at], rgb[at + 1], rgb[at + 2]}), testColour(x, y))
                << "at " << x << "," << y;
        }
    }
}

TEST_F(PngWriterTest, FileIsEightBitRgbWithOnlyImageChunks) {
    const std::vector<uint32_t> pixels = makeTestImage();
    const fs::path path = folder / "frame.png";
    std::string error;
    ASSERT_TRUE(writePng(path.string(), pixels.data(), kTestWidth, kTestHeight, error)) << error;

    const std::vector<uint8_t> bytes = readBytes(path);
    // The eight fixed bytes that open every PNG; the first chunk starts right after them.
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(bytes.size(), signature.size());
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));

    std::vector<std::string> chunkTypes;
    size_t offset = signature.size();
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so it takes 12
    // bytes more than its length. IHDR starts at 8 with 13 bytes of data, which puts the next
    // chunk at 8 + 12 + 13 = 33. The loop condition keeps the length and type reads inside the
    // file.
    while (offset + 12 <= bytes.size()) {
        const uint32_t length = readBigEndian32(bytes, offset);
        chunkTypes.emplace_back(reinterpret_cast<const char*>(&bytes[offset + 4]), 4);
        if (chunkTypes.back() == "IHDR") {
            // The data starts 8 bytes into the chunk: width, height, then one byte each for bit
            // depth, colour type, compression, filter and interlace. That puts interlace at 8 + 12
            // = 20. Colour type 2 is RGB without a palette or alpha.
            ASSERT_EQ(length, 13u);
            EXPECT_EQ(readBigEndian32(bytes, offset + 8), uint32_t{kTestWidth});
            EXPECT_EQ(readBigEndian32(bytes, offset + 12), uint32_t{kTestHeight});
            EXPECT_EQ(bytes[offset + 16], 8) << "bit depth";
            EXPECT_EQ(bytes[offset + 17], 2) << "colour type";
            EXPECT_EQ(bytes[offset + 20], 0) << "interlace method";
        }
        // Only the first IDAT, the second chunk of the file, begins with the zlib header; later
        // ones continue the same stream, and their bytes mean nothing here.
        if (chunkTypes.back() == "IDAT" && chunkTypes.size() == 2) {
            // The zlib stream header's level field (top two bits of its
            // second byte) is 0 only for the fastest compression level.
            ASSERT_GE(length, 2u);
            EXPECT_EQ(bytes[offset + 9] >> 6, 0) << "zlib compression level field";
        }
        offset += 12 + length;
    }
    // A wrong length or trailing bytes would leave the walk short of the end or past it.
    EXPECT_EQ(offset, bytes.size()) << "chunks do not end at the end of the file";

    // IHDR, then image data, then IEND: no time stamp, text or colour space
    // chunk that could differ between runs.
    ASSERT_GE(chunkTypes.size(), 3u);
    EXPECT_EQ(chunkTypes.front(), "IHDR");
    EXPECT_EQ(chunkTypes.back(), "IEND");
    for (size_t i = 1; i + 1 < chunkTypes.size(); ++i) {
        EXPECT_EQ(chunkTypes[i], "IDAT") << "chunk " << i;
    }
}

TEST_F(PngWriterTest, IdenticalFramesGiveIdenticalFiles) {
    const std::vector<uint32_t> pixels = makeTestImage();
    std::vector<uint32_t> other = pixels;
    // Index 5 is pixel (5, 0); one changed pixel is enough to make the frame in between a
    // different one.
    other[5] = makePixel(1, 2, 3, 4);
    const fs::path first = folder / "first.png";
    const fs::path second = folder / "second.png";
    std::string error;
    ASSERT_TRUE(writePng(first.string(), pixels.data(), kTestWidth, kTestHeight, error)) << error;
    // A different frame in between must leave nothing behind that affects
    // the next file.
    ASSERT_TRUE(writePng(second.string(), other.data(), kTestWidth, kTestHeight, error)) << error;
    ASSERT_TRUE(writePng(second.string(), pixels.data(), kTestWidth, kTestHeight, error)) << error;

    const std::vector<uint8_t> firstBytes = readBytes(first);
    EXPECT_FALSE(firstBytes.empty());
    EXPECT_EQ(firstBytes, readBytes(second));
    // Listing the folder also shows that three writes left no temporary file behind.
    EXPECT_EQ(folderContents(), (std::set<std::string>{"first.png", "second.png"}));
}

TEST_F(PngWriterTest, WritingAgainReplacesTheFile) {
    const fs::path path = folder / "frame.png";
    // The two pictures differ in width, height, pixel count and colour, so any of these surviving
    // from the first file would show. Both are opaque, so the decoded pixels can be compared with
    // the source directly.
    const std::vector<uint32_t> red(6, makePixel(0xFF, 0, 0, 0xFF));
    const std::vector<uint32_t> blue(4, makePixel(0, 0, 0xFF, 0xFF));
    std::string error;
    ASSERT_TRUE(writePng(path.string(), red.data(), 3, 2, error)) << error;
    ASSERT_TRUE(writePng(path.string(), blue.data(), 1, 4, error)) << error;

    std::vector<uint32_t> decoded;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(readPng(path.string(), decoded, width, height, error)) << error;
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(decoded, blue);
    EXPECT_EQ(folderContents(), (std::set<std::string>{"frame.png"}));
}

// The layout is bytes R, G, B, A in memory; a little-endian host reads
// that word as 0xAABBGGRR.
TEST_F(PngWriterTest, WordLayoutOnLittleEndianHost) {
    if constexpr (std::endian::native != std::endian::little) {
        GTEST_SKIP() << "host is not little-endian";
    }
    // In memory the bytes are 11 22 33 FF, so red must decode as 0x11 and the 0xFF must be dropped
    // as alpha. All four differ, so any other order shows.
    const uint32_t pixel = 0xFF332211;
    const fs::path path = folder / "pixel.png";
    std::string error;
    ASSERT_TRUE(writePng(path.string(), &pixel, 1, 1, error)) << error;
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_EQ(decodeIndependently(path, width, height), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
}

// The first two kinds spoil the path and the other three spoil one argument each, while the rest
// of the call stays valid. A refusal therefore has a single cause.
enum class BadWrite { MissingFolder, PathIsFolder, ZeroWidth, NegativeHeight, NoPixels };

// The fragment is text that the error message must hold, which ties each failure to its expected
// cause.
struct BadWriteCase {
    const char* label = "";
    BadWrite kind = BadWrite::MissingFolder;
    const char* errorFragment = "";
};

TEST_F(PngWriterTest, FailedWritesLeaveNoFile) {
    const BadWriteCase cases[] = {
        {"missing folder", BadWrite::MissingFolder, "No such file or directory"},
        // The temporary file is written in full and only the rename fails,
        // so this also checks that the temporary is removed.
        {"path is a folder", BadWrite::PathIsFolder, "it is a folder"},
        {"zero width", BadWrite::ZeroWidth, "size 0x3"},
        {"negative height", BadWrite::NegativeHeight, "size 7x-1"},
        {"no pixels", BadWrite::NoPixels, "no pixels"},
    };
    const std::vector<uint32_t> pixels = makeTestImage();
    for (const BadWriteCase& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        fs::path path = folder / "frame.png";
        const uint32_t* source = pixels.data();
        int width = kTestWidth;
        int height = kTestHeight;
        switch (testCase.kind) {
        case BadWrite::MissingFolder:
            path = folder / "missing" / "frame.png";
            break;
        case BadWrite::PathIsFolder:
            fs::create_directory(path);
            break;
        case BadWrite::ZeroWidth:
            width = 0;
            break;
        case BadWrite::NegativeHeight:
            height = -1;
            break;
        case BadWrite::NoPixels:
            source = nullptr;
            break;
        }
        // Taken after the switch, so that the folder the test itself creates counts as already
        // there and is not mistaken for something the write left.
        const std::set<std::string> before = folderContents();

        std::string error;
        EXPECT_FALSE(writePng(path.string(), source, width, height, error));
        // Where the path is a folder, that folder must survive the failed rename; in the other
        // cases nothing may be at the path.
        const LeftAtPath left = testCase.kind == BadWrite::PathIsFolder
                                    ? LeftAtPath::TheTestsFolder
                                    : LeftAtPath::Nothing;
        expectNothingLeftBehind(path, error, testCase.errorFragment, before, left);
    }
}

TEST_F(PngWriterTest, ReadsRgbaKeepingAlpha) {
    const fs::path path = folder / "rgba.png";
    // Three pixels of four samples each. The colours must come back as they went in, not
    // multiplied by their alphas of 40, 80 and 120.
    const std::vector<uint8_t> samples = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    ASSERT_TRUE(encodeIndependently(path, PNG_FORMAT_RGBA, 3, 1, samples));

    std::vector<uint32_t> decoded;
    int width = 0;
    int height = 0;
    std::string error;
    ASSERT_TRUE(readPng(path.string(), decoded, width, height, error)) << error;
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(decoded, (std::vector<uint32_t>{makePixel(10, 20, 30, 40),
                                              makePixel(50, 60, 70, 80),
                                              makePixel(90, 100, 110, 120)}));
}

// Other programs' PNGs (grey, or a palette of 4-bit indices, as ansilove
// writes them) read as the colours they show.
TEST_F(PngWriterTest, ReadsGreyAndPaletteFilesAsTheirColours) {
    const fs::path grey = folder / "grey.png";
    // Each grey sample must spread to all three colour channels, with alpha filled in as 255
    // because the file has none.
    ASSERT_TRUE(encodeIndependently(grey, PNG_FORMAT_GRAY, 2, 2, {1, 2, 3, 4}));
    std::vector<uint32_t> decoded;
    int width = 0;
    int height = 0;
    std::string error;
    ASSERT_TRUE(readPng(grey.string(), decoded, width, height, error)) << error;
    EXPECT_EQ(decoded, (std::vector<uint32_t>{makePixel(1, 1, 1, 255), makePixel(2, 2, 2, 255),
                                              makePixel(3, 3, 3, 255), makePixel(4, 4, 4, 255)}));

    // Four pixels of a 16-colour palette, 4 bits each.
    const fs::path indexed = folder / "indexed.png";
    FILE* file = fopen(indexed.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Written with libpng's row-level API, which lets the test set the bit depth of 4 and the
    // palette itself. The header and palette have to be set before png_write_info, which writes
    // them out ahead of the first row.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 4, 1, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16] = {};
    for (int i = 0; i < 16; ++i) {
        // Each entry has its own colour, so a wrong index shows: index 1 is (16, 254, 1) and index
        // 10 is (160, 245, 10).
        colours[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i), static_cast<png_byte>(i)};
    }
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    // The left pixel sits in the high half of a byte, so four pixels fill two bytes. Reading the
    // halves in the wrong order would give 15, 1, 10, 7.
    png_byte row[2] = {0x1F, 0x7A};  // indices 1, 15, 7, 10
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so it has to come before readPng opens the file.
    fclose(file);
    ASSERT_TRUE(readPng(indexed.string(), decoded, width, height, error)) << error;
    EXPECT_EQ(width, 4);
    EXPECT_EQ(decoded, (std::vector<uint32_t>{makePixel(16, 254, 1, 255), makePixel(240, 240, 15, 255),
                                              makePixel(112, 248, 7, 255), makePixel(160, 245, 10, 255)}));
}

// Each kind stops the read at a later point: at opening, at the signature, and within the image
// data.
enum class BadRead { MissingFile, NotPng, Truncated };

struct BadReadCase {
    const char* label = "";
    BadRead kind = BadRead::MissingFile;
    const char* errorFragment = "";
};

TEST_F(PngWriterTest, ReadFailuresReturnAMessageAndKeepOutputs) {
    const BadReadCase cases[] = {
        {"missing file", BadRead::MissingFile, "No such file or directory"},
        {"not a PNG", BadRead::NotPng, "Not a PNG file"},
        // Fails part-way through the image data, after the header was read.
        {"truncated", BadRead::Truncated, "Read Error"},
    };
    for (const BadReadCase& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        const fs::path path = folder / "input.png";
        // Clears the input of the previous case, so that no case reads a file it did not make.
        // Removing a file that is not there is no error.
        fs::remove(path);
        std::string error;
        switch (testCase.kind) {
        case BadRead::MissingFile:
            break;
        case BadRead::NotPng:
            writeBytes(path, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
            break;
        case BadRead::Truncated: {
            // Noise does not compress, so the image data is long enough to
            // cut in half.
            std::vector<uint32_t> noise(64 * 64);
            // A fixed seed gives the same noise on every run, and the unsigned arithmetic wraps
            // modulo 2^32 by definition. The top byte of each word is alpha on a little-endian
            // host and does not reach the file.
            uint32_t state = 12345;
            for (uint32_t& pixel : noise) {
                state = state * 1664525u + 1013904223u;
                pixel = state;
            }
            ASSERT_TRUE(writePng(path.string(), noise.data(), 64, 64, error)) << error;
            std::vector<uint8_t> bytes = readBytes(path);
            // The cut file keeps the signature and the 25-byte IHDR, so the size is already known
            // when the data runs out. This is the case in which a reader that filled in its
            // outputs early would be caught.
            bytes.resize(bytes.size() / 2);
            writeBytes(path, bytes);
            break;
        }
        }

        // Marker values that no case could produce as a result: readPng may assign its outputs
        // only once the whole file has been decoded.
        std::vector<uint32_t> pixels = {0xDEADBEEF};
        int width = 99;
        int height = 98;
        // The truncated case passes the same string to writePng, so it is emptied to make sure
        // that the message checked below comes from readPng.
        error.clear();
        EXPECT_FALSE(readPng(path.string(), pixels, width, height, error));
        // The message must name the file as well as the cause.
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(testCase.errorFragment), std::string::npos) << error;
        EXPECT_EQ(pixels, (std::vector<uint32_t>{0xDEADBEEF}));
        EXPECT_EQ(width, 99);
        EXPECT_EQ(height, 98);
    }
}

}  // namespace
}  // namespace frontend
