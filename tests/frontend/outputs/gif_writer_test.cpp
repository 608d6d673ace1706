#include "frontend/outputs/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/player_program.h"
#include "core/block/block.h"
#include "formats/block_layout.h"
#include "formats/presentation_options.h"
#include "frontend/common/presentation_run.h"
#include "support/file_contents.h"
#include "support/player_fixture.h"
#include "support/temp_folder.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;
using pc::vga::kFrameHeight;
using pc::vga::kFrameWidth;
using testing_support::LeftAtPath;

constexpr std::size_t kFramePixels = static_cast<std::size_t>(kFrameWidth) * kFrameHeight;
constexpr uint64_t kMsNs = 1'000'000;

// FNV-1a over the first `width` pixels of each line: pictures compared by
// what the GIF shows of them.
uint64_t hashPicture(const uint32_t* rgba, int width) {
    uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            hash = (hash ^ rgba[static_cast<std::size_t>(y) * kFrameWidth + static_cast<std::size_t>(x)]) *
                   1099511628211ull;
        }
    }
    return hash;
}

// What a viewer shows: each GIF frame painted over the ones before.
struct ShownFrame {
    uint64_t startCs = 0;  // the running total of the delays before it
    int delayCs = 0;
    bool localColours = false;
    uint64_t hash = 0;
    std::vector<uint32_t> rgba;  // kFrameWidth a line, the GIF's width used
};
struct DecodedGif {
    int width = 0;
    int height = 0;
    std::vector<ShownFrame> frames;
    uint64_t totalCs = 0;
    bool loopsForever = false;
};

DecodedGif decodeGif(const fs::path& path) {
    DecodedGif decoded;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(code);
        return decoded;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot read " << path << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return decoded;
    }
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    std::vector<uint32_t> canvas(kFramePixels, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount &&
                image.ExtensionBlocks[e + 1].ByteCount == 3) {
                const GifByteType* loop = image.ExtensionBlocks[e + 1].Bytes;
                decoded.loopsForever = loop[0] == 1 && loop[1] == 0 && loop[2] == 0;
            }
        }
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i;
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR) << "frame " << i;
        const GifImageDesc& area = image.ImageDesc;
        const ColorMapObject* map = area.ColorMap != nullptr ? area.ColorMap : gif->SColorMap;
        for (int y = 0; y < area.Height; ++y) {
            for (int x = 0; x < area.Width; ++x) {
                const GifColorType colour = map->Colors[image.RasterBits[y * area.Width + x]];
                canvas[static_cast<std::size_t>(area.Top + y) * kFrameWidth + static_cast<std::size_t>(area.Left + x)] =
                    pc::vga::packRgba(colour.Red, colour.Green, colour.Blue);
            }
        }
        ShownFrame frame;
        frame.startCs = decoded.totalCs;
        frame.delayCs = control.DelayTime;
        frame.localColours = area.ColorMap != nullptr;
        frame.hash = hashPicture(canvas.data(), decoded.width);
        frame.rgba = canvas;
        decoded.totalCs += static_cast<uint64_t>(control.DelayTime);
        decoded.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &code);
    return decoded;
}

// The pictures the display showed: each change, at its emulated time
// rounded to centiseconds from the first frame.
class ChangeRecorder : public pc::MachineObserver {
public:
    struct Change {
        uint64_t startCs = 0;
        uint64_t hash = 0;
    };
    void onFrame(const pc::vga::Frame& frame) override {
        if (!changes.empty() && !frame.changed) {
            return;
        }
        if (changes.empty()) {
            originNs_ = frame.startNs;
        }
        changes.push_back({roundedCs(frame.startNs), hashPicture(frame.rgba(), kFrameWidth)});
    }
    void onExit(uint64_t timeNs, const pc::RunResult& /*result*/) override { endCs = roundedCs(timeNs); }

    std::vector<Change> changes;
    uint64_t endCs = 0;

private:
    uint64_t roundedCs(uint64_t timeNs) const { return (timeNs - originNs_ + 5'000'000) / 10'000'000; }
    uint64_t originNs_ = 0;
};

// Each GIF frame shows, at its end, the last picture the display showed
// before that moment; it starts at or before that picture's own time, and
// lasts 2 cs at least; the delays add up to the run's length (or to 2 cs
// past the last frame's start, when the run ends sooner).
void expectShowsTheRun(const DecodedGif& gif, const ChangeRecorder& run) {
    ASSERT_FALSE(gif.frames.empty());
    EXPECT_EQ(gif.totalCs, std::max(run.endCs, gif.frames.back().startCs + 2));
    std::size_t change = 0;
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        const ShownFrame& frame = gif.frames[i];
        SCOPED_TRACE("GIF frame " + std::to_string(i) + " at " + std::to_string(frame.startCs) + " cs");
        EXPECT_GE(frame.delayCs, 2);
        const uint64_t endCs = frame.startCs + static_cast<uint64_t>(frame.delayCs);
        while (change + 1 < run.changes.size() && run.changes[change + 1].startCs < endCs) {
            ++change;
        }
        EXPECT_LE(frame.startCs, std::max(run.changes[change].startCs, frame.startCs));
        EXPECT_EQ(frame.hash, run.changes[change].hash) << "the display's change at " << run.changes[change].startCs
                                                        << " cs";
    }
    EXPECT_EQ(change + 1, run.changes.size()) << "changes after the GIF's end";
}

class GifWriterTest : public testing_support::TempFolderTest {
protected:
    GifWriterTest() : TempFolderTest("gif_writer_test_") {}
};

// The presentation's frames, decoded back from the GIF: the built-in one
// (slides down, rolls in, fades out) and one that fades out and in, whose
// fade frames carry colours of their own.
TEST_F(GifWriterTest, AWholeRunDecodesToTheFramesTheDisplayShowed) {
    struct Case {
        const char* label;
        std::optional<std::pair<uint8_t, uint8_t>> openAndReveal;
    };
    const Case cases[] = {{"built-in", std::nullopt},
                          {"fade out, fade in", std::pair{formats::kFadeOut, formats::kFadeIn}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing_support::Block block = testing_support::builtInBlock();
        if (c.openAndReveal) {
            block[formats::kOptionsOffset + formats::kOpenEffectIndex] = c.openAndReveal->first;
            block[formats::kOptionsOffset + formats::kRevealEffectIndex] = c.openAndReveal->second;
        }
        std::copy(block.begin(), block.end(), core::presentationBlock);
        const fs::path path = folder / "run.gif";
        GifWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path.string(), error)) << error;
        ChangeRecorder recorder;
        PresentationOptions options;
        ASSERT_TRUE(parseKeyScript("enter@wait+0.3", options.keys, error)) << error;
        options.observers = {&writer, &recorder};
        const PresentationResult result = runPresentation(app::playerProgram(), options);
        const testing_support::Block original = testing_support::builtInBlock();
        std::copy(original.begin(), original.end(), core::presentationBlock);
        ASSERT_EQ(result.run.outcome, pc::RunOutcome::Exited) << result.run.message;
        ASSERT_TRUE(writer.finish(error)) << error;

        const DecodedGif gif = decodeGif(path);
        EXPECT_EQ(gif.width, 720);
        EXPECT_EQ(gif.height, 400);
        EXPECT_TRUE(gif.loopsForever);
        expectShowsTheRun(gif, recorder);
        std::size_t local = 0;
        for (const ShownFrame& frame : gif.frames) {
            local += frame.localColours ? 1 : 0;
        }
        // The fades' colours are not the BIOS palette's; the rest are.
        EXPECT_GT(local, 10u);
        EXPECT_LT(local, gif.frames.size() / 2);
    }
}

// Frames of the test's own, each picture one colour a line or a pattern.
class TestPixels : public pc::vga::FramePixels {
public:
    std::vector<uint32_t> rgbaPixels = std::vector<uint32_t>(kFramePixels, pc::vga::packRgba(0, 0, 0));
    const uint32_t* rgba() const override { return rgbaPixels.data(); }
};

pc::vga::Frame frameAt(const TestPixels& pixels, uint64_t startNs, int width = kFrameWidth, bool changed = true) {
    pc::vga::Frame frame;
    frame.pixels = &pixels;
    frame.startNs = startNs;
    frame.width = width;
    frame.changed = changed;
    return frame;
}

// A picture that differs from picture n-1 in a small patch, in a colour
// of its own.
void paintPicture(TestPixels& pixels, int n) {
    for (int y = 10; y < 20; ++y) {
        for (int x = 0; x < 5; ++x) {
            pixels.rgbaPixels[static_cast<std::size_t>(y + n) * kFrameWidth + static_cast<std::size_t>(x + 3 * n)] =
                pc::vga::packRgba(static_cast<uint8_t>(10 * n + 1), 7, 200);
        }
    }
}

TEST_F(GifWriterTest, DelaysAreTheRoundedRunningTotalAndNeverBelowTwoCentiseconds) {
    struct Case {
        const char* label;
        std::vector<uint64_t> changesMs;  // the first is the run's first frame
        uint64_t endMs;
        std::vector<int> delaysCs;
        std::vector<int> pictures;  // which change each GIF frame shows
    };
    const Case cases[] = {
        // 2.5 cs each: rounded one by one they would be 3 each, 12 in all.
        {"no drift", {0, 25, 50, 75}, 100, {3, 2, 3, 2}, {0, 1, 2, 3}},
        // The picture at 1 cs gives way to the one after it.
        {"merged", {0, 10, 20, 30}, 50, {2, 3}, {1, 3}},
        {"70 Hz", {0, 14, 29, 43, 57, 71}, 86, {3, 3, 3}, {1, 3, 5}},
        {"last lasts two", {0, 30}, 31, {3, 2}, {0, 1}},
        // A delay is 16 bits: the rest follows as a frame of its own.
        {"longest", {0}, 700'000, {65535, 4465}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path path = folder / "timing.gif";
        GifWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path.string(), error)) << error;
        TestPixels pixels;
        std::vector<uint64_t> hashes;
        for (std::size_t n = 0; n < c.changesMs.size(); ++n) {
            paintPicture(pixels, static_cast<int>(n));
            hashes.push_back(hashPicture(pixels.rgbaPixels.data(), kFrameWidth));
            writer.onFrame(frameAt(pixels, 1000 * kMsNs + c.changesMs[n] * kMsNs));
            // Frames between changes show the same picture.
            writer.onFrame(frameAt(pixels, 1000 * kMsNs + c.changesMs[n] * kMsNs + kMsNs, kFrameWidth, false));
        }
        writer.onExit(1000 * kMsNs + c.endMs * kMsNs, {});
        ASSERT_TRUE(writer.finish(error)) << error;
        const DecodedGif gif = decodeGif(path);
        std::vector<int> delays;
        std::vector<int> pictures;
        for (const ShownFrame& frame : gif.frames) {
            delays.push_back(frame.delayCs);
            const auto found = std::find(hashes.begin(), hashes.end(), frame.hash);
            pictures.push_back(found == hashes.end() ? -1 : static_cast<int>(found - hashes.begin()));
        }
        EXPECT_EQ(delays, c.delaysCs);
        EXPECT_EQ(pictures, c.pictures);
    }
}

// A run of 8-dot frames only makes a GIF 640 wide; one with any 9-dot frame
// 720, where an 8-dot frame shows all 720 pixels of its lines (past 640,
// the border colour) and a 9-dot frame after 8-dot ones is exact in the
// columns the 8-dot ones left out.
TEST_F(GifWriterTest, WidthIsThatOfTheFramesUnlessTheyDiffer) {
    struct Case {
        const char* label;
        std::vector<int> widths;
        int gifWidth;
    };
    const Case cases[] = {
        {"8-dot", {640, 640, 640}, 640},
        {"9-dot", {720, 720}, 720},
        {"9-dot, then 8-dot", {720, 640, 640}, 720},
        {"8-dot, then 9-dot", {640, 640, 720}, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path path = folder / "width.gif";
        GifWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path.string(), error)) << error;
        TestPixels pixels;
        std::vector<std::vector<uint32_t>> pictures;
        for (std::size_t n = 0; n < c.widths.size(); ++n) {
            // Every column in a colour of its own picture's, the border's
            // too, so a column left out or shifted shows.
            for (int y = 0; y < kFrameHeight; ++y) {
                for (int x = 0; x < kFrameWidth; ++x) {
                    pixels.rgbaPixels[static_cast<std::size_t>(y) * kFrameWidth + static_cast<std::size_t>(x)] =
                        pc::vga::packRgba(static_cast<uint8_t>(static_cast<std::size_t>(x % 8) + 8 * n), static_cast<uint8_t>(y % 3),
                                          x < 640 ? 100 : 200);
                }
            }
            pictures.push_back(pixels.rgbaPixels);
            writer.onFrame(frameAt(pixels, n * 100 * kMsNs, c.widths[n]));
        }
        writer.onExit(c.widths.size() * 100 * kMsNs, {});
        ASSERT_TRUE(writer.finish(error)) << error;
        const DecodedGif gif = decodeGif(path);
        EXPECT_EQ(gif.width, c.gifWidth);
        ASSERT_EQ(gif.frames.size(), pictures.size());
        bool nineDotSeen = false;
        for (std::size_t n = 0; n < pictures.size(); ++n) {
            // 8-dot frames before the first 9-dot one were written for a
            // GIF 640 wide: past it, the GIF shows its background.
            nineDotSeen = nineDotSeen || c.widths[n] == kFrameWidth;
            const int width = nineDotSeen ? c.gifWidth : pc::vga::kEightDotFrameWidth;
            EXPECT_EQ(hashPicture(gif.frames[n].rgba.data(), width), hashPicture(pictures[n].data(), width)) << "frame " << n;
        }
    }
}

// Colours are exact whatever they are: a picture of the BIOS palette's
// colours uses the global table, one of 256 colours of its own (the most a
// table holds) a local table of them.
TEST_F(GifWriterTest, EveryColourIsKeptExactly) {
    const fs::path path = folder / "colours.gif";
    GifWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path.string(), error)) << error;
    TestPixels pixels;
    // Black, then the 16 text colours in bands (all in the global table).
    const uint32_t textColours[] = {
        pc::vga::packRgba(0, 0, 0),       pc::vga::packRgba(0, 0, 170),     pc::vga::packRgba(0, 170, 0),
        pc::vga::packRgba(0, 170, 170),   pc::vga::packRgba(170, 0, 0),     pc::vga::packRgba(170, 0, 170),
        pc::vga::packRgba(170, 85, 0),    pc::vga::packRgba(170, 170, 170), pc::vga::packRgba(85, 85, 85),
        pc::vga::packRgba(85, 85, 255),   pc::vga::packRgba(85, 255, 85),   pc::vga::packRgba(85, 255, 255),
        pc::vga::packRgba(255, 85, 85),   pc::vga::packRgba(255, 85, 255),  pc::vga::packRgba(255, 255, 85),
        pc::vga::packRgba(255, 255, 255)};
    std::vector<std::vector<uint32_t>> pictures;
    writer.onFrame(frameAt(pixels, 0));
    pictures.push_back(pixels.rgbaPixels);
    for (std::size_t pixel = 0; pixel < kFramePixels; ++pixel) {
        pixels.rgbaPixels[pixel] = textColours[(pixel / 7) % 16];
    }
    writer.onFrame(frameAt(pixels, 100 * kMsNs));
    pictures.push_back(pixels.rgbaPixels);
    // 256 colours none of which is the palette's, neighbours one apart in
    // each component.
    for (std::size_t pixel = 0; pixel < kFramePixels; ++pixel) {
        const uint32_t n = static_cast<uint32_t>((pixel * 13) % 256);
        pixels.rgbaPixels[pixel] = pc::vga::packRgba(static_cast<uint8_t>(n), static_cast<uint8_t>(n ^ 0x5A),
                                                     static_cast<uint8_t>(1 + n / 2));
    }
    writer.onFrame(frameAt(pixels, 200 * kMsNs));
    pictures.push_back(pixels.rgbaPixels);
    writer.onExit(300 * kMsNs, {});
    ASSERT_TRUE(writer.finish(error)) << error;

    const DecodedGif gif = decodeGif(path);
    ASSERT_EQ(gif.frames.size(), 3u);
    const bool local[] = {false, false, true};
    for (std::size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        EXPECT_EQ(gif.frames[n].localColours, local[n]);
        EXPECT_TRUE(gif.frames[n].rgba == pictures[n]);
    }
}

enum class BadGif { MissingFolder, PathIsFolder, FileTooLarge, Abandoned, NoFrame };

// Whatever fails, nothing is left: no GIF, no temporary beside it.
TEST_F(GifWriterTest, FailuresLeaveNoFile) {
    struct Case {
        const char* label;
        BadGif kind;
        const char* errorFragment;
    };
    const Case cases[] = {
        {"missing folder", BadGif::MissingFolder, "No such file or directory"},
        // Written in full; only the rename fails.
        {"path is a folder", BadGif::PathIsFolder, "it is a folder"},
        // A write refused part way, as a full disk refuses it.
        {"file too large", BadGif::FileTooLarge, "Write failed"},
        {"abandoned", BadGif::Abandoned, ""},
        {"no frame", BadGif::NoFrame, "no frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path path = folder / "out.gif";
        if (c.kind == BadGif::MissingFolder) {
            path = folder / "missing" / "out.gif";
        } else if (c.kind == BadGif::PathIsFolder) {
            fs::create_directory(path);
        }
        const std::set<std::string> before = folderContents();
        std::string error;
        bool succeeded = false;
        {
            GifWriter writer;
            succeeded = writer.open(path.string(), error);
            if (succeeded) {
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                const rlimit saved = limit;
                void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
                if (c.kind == BadGif::FileTooLarge) {
                    limit.rlim_cur = 4096;
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                TestPixels pixels;
                for (int n = 0; c.kind != BadGif::NoFrame && n < 40; ++n) {
                    // Noise, so the frames do not compress below the limit.
                    for (std::size_t pixel = 0; pixel < kFramePixels; ++pixel) {
                        const uint32_t noise = static_cast<uint32_t>(pixel * 2654435761u + static_cast<uint32_t>(n) * 40503u) >> 24;
                        pixels.rgbaPixels[pixel] = pc::vga::packRgba(static_cast<uint8_t>(noise), 0, 0);
                    }
                    writer.onFrame(frameAt(pixels, static_cast<uint64_t>(n) * 50 * kMsNs));
                }
                writer.onExit(2100 * kMsNs, {});
                if (c.kind != BadGif::Abandoned) {
                    succeeded = writer.finish(error);
                }
                setrlimit(RLIMIT_FSIZE, &saved);
                signal(SIGXFSZ, savedHandler);
                if (c.kind == BadGif::Abandoned) {
                    EXPECT_TRUE(writer.isOpen());
                    succeeded = false;
                    error = path.string();
                }
            }
        }
        EXPECT_FALSE(succeeded);
        expectNothingLeftBehind(path, error, c.errorFragment, before,
                                c.kind == BadGif::PathIsFolder ? LeftAtPath::TheTestsFolder : LeftAtPath::Nothing);
    }
}

}  // namespace
}  // namespace frontend
