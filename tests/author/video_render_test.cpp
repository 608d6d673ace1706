// render --video: only the frames that change go into the video, each at
// its own frame's time, and decoded back each is the frame --frames wrote
// for that time; --size gives square pixels and a 4:3 picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/png_pixels.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const fs::path kArt = TEXTSHOW_ART_FIXTURES_DIR;
// One frame of the display, in the video's time base of 1/283,220 s.
constexpr long kFrameTicks = 4041;
constexpr int kWidth = 720;
constexpr int kHeight = 400;

testing_support::CommandResult run(const std::string& command) { return testing_support::runCommand(command); }

class RenderVideo : public testing_support::TempFolderTest {
protected:
    RenderVideo() : TempFolderTest("render_video.") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        const testing_support::CommandResult built =
            run(kAuthor + " build --screen " + (kArt / "endoom.bin").string() + " --open fold --reveal unfold -o " +
                path("art.exe"));
        ASSERT_EQ(built.exitCode, 0) << built.output;
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    // The video's pictures' times, in frames.
    std::vector<long> pictureFrames(const std::string& video) const {
        const testing_support::CommandResult probe =
            run("ffprobe -v error -select_streams v -show_entries frame=pts -of csv=p=0 " + video);
        std::vector<long> frames;
        std::istringstream lines(probe.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) {
                continue;  // the end of a picture's side data
            }
            const long pts = std::atol(line.c_str());
            EXPECT_EQ(pts % kFrameTicks, 0) << "a picture between two frames' times: " << pts;
            frames.push_back(pts / kFrameTicks);
        }
        return frames;
    }

    // Picture `index` of the video as RGB bytes.
    std::vector<uint8_t> decodedPicture(const std::string& video, std::size_t index) const {
        const std::string out = path("picture.rgb");
        const testing_support::CommandResult decoded =
            run("ffmpeg -v error -y -i " + video + " -vf \"select=eq(n\\," + std::to_string(index) +
                ")\" -fps_mode passthrough -frames:v 1 -f rawvideo -pix_fmt rgb24 " + out);
        EXPECT_EQ(decoded.exitCode, 0) << decoded.output;
        return testing_support::readBytes(out);
    }
};

// Mean difference of each colour component between a decoded picture and a
// PNG frame of the same size.
double meanDifference(const std::vector<uint8_t>& rgb, const std::vector<uint32_t>& frame) {
    if (rgb.size() != frame.size() * 3) {
        return 255;
    }
    double total = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            total += std::abs(int{rgb[i * 3 + channel]} - int((frame[i] >> (8 * channel)) & 0xFF));
        }
    }
    return total / static_cast<double>(rgb.size());
}

std::string frameName(long number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", number);
    return name;
}

TEST_F(RenderVideo, HoldsEachChangeAtItsFrameAndNothingElse) {
    const testing_support::CommandResult result = run(kAuthor + " render " + path("art.exe") + " --video " +
                                                      path("art.mp4") + " --frames " + path("frames") +
                                                      " --keys enter@wait+0.5");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The frames that differ from the one before (equal frames are written
    // as equal files), and the last, which ends the video.
    std::vector<long> changes;
    std::vector<uint8_t> before;
    long last = 0;
    for (long number = 0; fs::exists(path("frames/" + frameName(number))); ++number) {
        const std::vector<uint8_t> bytes = testing_support::readBytes(path("frames/" + frameName(number)));
        if (bytes != before) {
            changes.push_back(number);
        }
        before = bytes;
        last = number;
    }
    ASSERT_GT(changes.size(), 20u);
    std::vector<long> expected = changes;
    if (changes.back() != last) {
        expected.push_back(last);
    }
    const std::vector<long> pictures = pictureFrames(path("art.mp4"));
    ASSERT_EQ(pictures, expected);
    // Each picture decoded is its own frame (within H.264's loss), not its
    // neighbour: the first, one in the middle of the opening effect, the last.
    for (const std::size_t index : {std::size_t{0}, changes.size() / 2, changes.size() - 1}) {
        const std::vector<uint8_t> picture = decodedPicture(path("art.mp4"), index);
        const double own = meanDifference(picture, testing_support::pngPixels(path("frames/" + frameName(changes[index]))));
        EXPECT_LT(own, 3.0) << "picture " << index << " at frame " << changes[index];
        if (index > 0) {
            const double previous =
                meanDifference(picture, testing_support::pngPixels(path("frames/" + frameName(changes[index - 1]))));
            EXPECT_LT(own, previous) << "picture " << index << " at frame " << changes[index];
        }
    }
    // Sound as long as the picture.
    const testing_support::CommandResult audio =
        run("ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 " + path("art.mp4"));
    EXPECT_EQ(audio.output, "aac\n");
}

// The sound in the video is the run's, as --wav writes it in the same run:
// as long, and decoded back within AAC's loss of it (a sample rate
// misstated, samples out of order or lost, the wrong byte order all fall
// far below).
TEST_F(RenderVideo, CarriesTheRunsSoundAsTheWavHasIt) {
    const testing_support::CommandResult result = run(kAuthor + " render " + path("art.exe") + " --video " +
                                                      path("art.mp4") + " --wav " + path("art.wav") +
                                                      " --keys enter@wait+1");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto duration = [&](const std::string& file) {
        const testing_support::CommandResult probe =
            run("ffprobe -v error -select_streams a -show_entries stream=duration -of csv=p=0 " + file);
        return std::atof(probe.output.c_str());
    };
    const double wavSeconds = duration(path("art.wav"));
    ASSERT_GT(wavSeconds, 1.0);
    // Within one AAC frame (1,024 samples at 48 kHz).
    EXPECT_NEAR(duration(path("art.mp4")), wavSeconds, 0.022);
    // Signal to distortion of each channel, the WAV resampled to the AAC's
    // rate as ffmpeg resampled it for the encoder.
    const testing_support::CommandResult compared =
        run("ffmpeg -v info -nostats -i " + path("art.mp4") + " -i " + path("art.wav") +
            " -lavfi \"[1:a]aresample=48000[wav];[0:a][wav]asdr\" -f null - 2>&1");
    ASSERT_EQ(compared.exitCode, 0) << compared.output;
    int channels = 0;
    std::istringstream lines(compared.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("SDR ch");
        if (at == std::string::npos) {
            continue;
        }
        ++channels;
        const double decibels = std::atof(line.c_str() + line.find(':', at) + 1);
        EXPECT_GT(decibels, 30.0) << line;
    }
    EXPECT_EQ(channels, 2) << compared.output;
}

// The frame, the pixels' shape and where the 4:3 picture lies in it.
TEST_F(RenderVideo, SizesGiveTheirFrameWithTheFourThreePicture) {
    const struct Case {
        std::string size;
        std::string stream;  // width,height,sample aspect ratio
        int pictureLeft;
        int pictureWidth;
        int pictureTop;
        int pictureHeight;
    } cases[] = {
        {"", "720,400,20:27", 0, 720, 0, 400},
        {"1080p", "1440,1080,1:1", 0, 1440, 0, 1080},
        {"1920x1080", "1920,1080,1:1", 240, 1440, 0, 1080},  // wide: black at the sides
        {"800x800", "800,800,1:1", 0, 800, 100, 600},         // tall: black above and below
    };
    for (const Case& c : cases) {
        const std::string video = path("sized.mp4");
        const testing_support::CommandResult result =
            run(kAuthor + " render " + path("art.exe") + " --video " + video + (c.size.empty() ? "" : " --size " + c.size) +
                " --chroma 444 --screenshot " + path("last.png") + " --keys enter@wait+0.1");
        ASSERT_EQ(result.exitCode, 0) << c.size << "\n" << result.output;
        const testing_support::CommandResult probe = run(
            "ffprobe -v error -select_streams v -show_entries stream=width,height,sample_aspect_ratio -of csv=p=0 " +
            video);
        EXPECT_EQ(probe.output, c.stream + "\n") << c.size;
        const std::size_t pictures = pictureFrames(video).size();
        const std::vector<uint8_t> picture = decodedPicture(video, pictures - 1);
        const int frameWidth = std::atoi(c.stream.c_str());
        const int frameHeight = c.pictureTop * 2 + c.pictureHeight;
        ASSERT_EQ(picture.size(), static_cast<std::size_t>(frameWidth * frameHeight * 3)) << c.size;
        // The last frame, each dot scaled by nearest neighbour into the
        // picture's place; black around it.
        const std::vector<uint32_t> last = testing_support::pngPixels(path("last.png"));
        double total = 0;
        for (int y = 0; y < frameHeight; ++y) {
            for (int x = 0; x < frameWidth; ++x) {
                const bool inside = x >= c.pictureLeft && x < c.pictureLeft + c.pictureWidth && y >= c.pictureTop &&
                                    y < c.pictureTop + c.pictureHeight;
                uint32_t expected = 0;
                if (inside) {
                    // The dot under the pixel's centre.
                    const int sourceX = (2 * (x - c.pictureLeft) + 1) * kWidth / (2 * c.pictureWidth);
                    const int sourceY = (2 * (y - c.pictureTop) + 1) * kHeight / (2 * c.pictureHeight);
                    expected = last[static_cast<std::size_t>(sourceY * kWidth + sourceX)];
                }
                const auto at = static_cast<std::size_t>((y * frameWidth + x) * 3);
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    total += std::abs(int{picture[at + channel]} - int((expected >> (8 * channel)) & 0xFF));
                }
            }
        }
        EXPECT_LT(total / static_cast<double>(picture.size()), 0.2) << c.size;
    }
}

TEST_F(RenderVideo, RefusesASizeItCannotMake) {
    for (const std::string size : {"1080i", "1440x", "x1080", "1441x1080", "32x32", "8000x4000", "-1x5"}) {
        const testing_support::CommandResult result =
            run(kAuthor + " render " + path("art.exe") + " --video " + path("bad.mp4") + " --size=" + size);
        EXPECT_EQ(result.exitCode, 2) << size << "\n" << result.output;
        EXPECT_NE(result.output.find("--size: \"" + size + "\""), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(path("bad.mp4"))) << size;
    }
}

}  // namespace
