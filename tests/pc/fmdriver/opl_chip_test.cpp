#include "pc/fmdriver/opl_chip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace pc::fmdriver {
namespace {

constexpr OplCore kAllCores[] = {OplCore::Nuked, OplCore::Woody, OplCore::Mame};

// Time between two register writes while a voice is set up: a little more
// than the 23 microseconds the YM3812 needs after a data write.
constexpr uint64_t kWriteSpacingNs = 25'000;

// Everything a chip hands its sink.
struct Capture {
    std::vector<int16_t> samples;
    std::vector<std::size_t> chunkFrames;

    std::size_t frames() const { return samples.size() / 2; }
    int16_t left(std::size_t frame) const { return samples[2 * frame]; }
    int16_t right(std::size_t frame) const { return samples[2 * frame + 1]; }
};

void attach(OplChip& chip, Capture& capture) {
    chip.setSampleSink([&capture](const int16_t* interleavedStereo, std::size_t frames) {
        capture.samples.insert(capture.samples.end(), interleavedStereo,
                               interleavedStereo + 2 * frames);
        capture.chunkFrames.push_back(frames);
    });
}

struct RegisterWrite {
    uint8_t reg = 0;
    uint8_t value = 0;
};

// Sets channel 0 up as a plain sine: the modulator fully attenuated, the
// carrier at full level with the fastest attack, no decay and a held
// sustain, so that its sound starts the moment it is keyed on and then
// stays. Writes go out from `startNs` on, kWriteSpacingNs apart; returns
// the time after the last.
uint64_t setUpSine(OplChip& chip, uint64_t startNs, uint16_t fNumber) {
    const RegisterWrite writes[] = {
        {0x01, 0x20},  // waveform select enable
        {0x20, 0x21},  // modulator: sustained, multiple 1
        {0x23, 0x21},  // carrier: sustained, multiple 1
        {0x40, 0x3F},  // modulator: total level 63 (silent)
        {0x43, 0x00},  // carrier: full level
        {0x60, 0xF0},  // attack 15, decay 0
        {0x63, 0xF0},
        {0x80, 0x00},  // sustain level 0 (loudest), release 0
        {0x83, 0x00},
        {0xE0, 0x00},  // sine
        {0xE3, 0x00},
        {0xC0, 0x00},  // frequency modulation, no feedback
        {0xA0, static_cast<uint8_t>(fNumber & 0xFF)},
    };
    uint64_t timeNs = startNs;
    for (const RegisterWrite& write : writes) {
        chip.write(timeNs, write.reg, write.value);
        timeNs += kWriteSpacingNs;
    }
    return timeNs;
}

// The value for register 0xB0: key on, block, F-number bits 8 and 9.
uint8_t keyOnValue(uint8_t block, uint16_t fNumber) {
    return static_cast<uint8_t>(0x20 | (block << 2) | (fNumber >> 8));
}

TEST(OplChipTest, ParsesCoreNames) {
    struct Case {
        std::string_view name;
        bool parses;
        OplCore core;
    };
    const Case cases[] = {
        {"nuked", true, OplCore::Nuked}, {"woody", true, OplCore::Woody},
        {"mame", true, OplCore::Mame},   {"Nuked", false, OplCore::Woody},
        {"", false, OplCore::Woody},     {"mame ", false, OplCore::Woody},
        {"nuke", false, OplCore::Woody}, {"opl3", false, OplCore::Woody},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.name));
        // Failures must leave the value alone: start from Woody.
        OplCore core = OplCore::Woody;
        EXPECT_EQ(parseOplCore(testCase.name, core), testCase.parses);
        EXPECT_EQ(core, testCase.core);
        if (testCase.parses) {
            EXPECT_EQ(oplCoreName(core), testCase.name);
        }
    }
}

// Values worked out by hand as ceil(time * rate / 1e9): frame n lies at
// n * 1e9 / rate ns, and the frames before a time are those strictly
// earlier.
struct FrameCountCase {
    uint32_t rateHz;
    uint64_t timeNs;
    uint64_t frames;
};

constexpr FrameCountCase kShortFrameCounts[] = {
    {49716, 0, 0},
    // Frame 0 lies at 0, before 1 ns.
    {49716, 1, 1},
    // Frame 1 lies at 20,114.25 ns.
    {49716, 20'114, 1},
    {49716, 20'115, 2},
    // Frame 12,429 lies at exactly 250 ms: not before it, but before 1 ns more.
    {49716, 250'000'000, 12'429},
    {49716, 250'000'001, 12'430},
    {49716, 1'000'000'000, 49'716},
    {49716, 1'000'000'001, 49'717},
    // Frame 1 lies at 22,675.74 ns.
    {44100, 22'675, 1},
    {44100, 22'676, 2},
    // Frame 16,000 lies at 333,333,333.3 ns.
    {48000, 333'333'333, 16'000},
    {48000, 333'333'334, 16'001},
};

TEST(OplChipTest, FramesBeforeIsExactOverLongSpans) {
    const FrameCountCase longCases[] = {
        // Ten hours: a float time base would be off by now.
        {49716, 36'000'000'000'000, 1'789'776'000},
        {49716, 36'000'000'000'001, 1'789'776'001},
        {49716, 123'456'789'012'345, 6'137'777'723},
        // A day less one nanosecond: the last frame of the day lies before it.
        {44100, 86'399'999'999'999, 3'810'240'000},
        // The latest time there is.
        {49716, UINT64_MAX, 917'098'328'368'545},
        {44100, UINT64_MAX, 813'501'413'650'592},
    };
    for (const FrameCountCase& testCase : kShortFrameCounts) {
        EXPECT_EQ(OplChip::framesBefore(testCase.timeNs, testCase.rateHz), testCase.frames)
            << testCase.timeNs << " ns at " << testCase.rateHz << " Hz";
    }
    for (const FrameCountCase& testCase : longCases) {
        EXPECT_EQ(OplChip::framesBefore(testCase.timeNs, testCase.rateHz), testCase.frames)
            << testCase.timeNs << " ns at " << testCase.rateHz << " Hz";
    }
}

TEST(OplChipTest, RenderUpToLeavesTheExactFrameCount) {
    for (const OplCore core : kAllCores) {
        for (const FrameCountCase& testCase : kShortFrameCounts) {
            SCOPED_TRACE(std::string(oplCoreName(core)) + " " + std::to_string(testCase.timeNs) +
                         " ns at " + std::to_string(testCase.rateHz) + " Hz");
            OplChip chip(core, testCase.rateHz);
            Capture capture;
            attach(chip, capture);
            chip.renderUpTo(testCase.timeNs);
            EXPECT_EQ(chip.framesRendered(), testCase.frames);
            EXPECT_EQ(capture.frames(), testCase.frames);
            for (const std::size_t chunk : capture.chunkFrames) {
                EXPECT_GE(chunk, 1u);
                EXPECT_LE(chunk, OplChip::kChunkFrames);
            }
        }
    }
}

TEST(OplChipTest, TimeNeverGoesBack) {
    OplChip chip(OplCore::Mame);
    Capture capture;
    attach(chip, capture);
    chip.renderUpTo(1'000'000'000);
    ASSERT_EQ(chip.framesRendered(), 49'716u);
    chip.renderUpTo(500'000'000);
    EXPECT_EQ(chip.framesRendered(), 49'716u);
    // A late write is applied where the audio is, without rendering.
    chip.write(10'000, 0x20, 0x01);
    EXPECT_EQ(chip.framesRendered(), 49'716u);
    EXPECT_EQ(capture.frames(), 49'716u);
    chip.renderUpTo(1'000'000'001);
    EXPECT_EQ(chip.framesRendered(), 49'717u);
}

// Thousands of small, odd steps must add up to the frame count of the time
// they reach, with no frame lost or doubled at a step.
TEST(OplChipTest, SmallStepsDoNotDrift) {
    for (const uint32_t rateHz : {49716u, 44100u}) {
        SCOPED_TRACE(rateHz);
        OplChip chip(OplCore::Mame, rateHz);
        Capture capture;
        attach(chip, capture);
        uint64_t timeNs = 0;
        for (int step = 0; step < 250'000; ++step) {
            timeNs += 7'919;
            chip.renderUpTo(timeNs);
        }
        EXPECT_EQ(chip.framesRendered(), OplChip::framesBefore(timeNs, rateHz));
        EXPECT_EQ(capture.frames(), chip.framesRendered());
    }
}

// A key-on must sound from the first frame at or after its time: nothing
// before, and the tone within the frames each emulator takes to start it.
TEST(OplChipTest, KeyOnStartsOnItsFrame) {
    struct CoreOnset {
        OplCore core;
        // Frames from the key-on's frame to the first sound.
        // MAME advances the phase before its first sample. Woody's first
        // sample is at phase zero, and sin 0 is silent. Nuked's buffered
        // write reaches the chip at the end of the frame it lands on, and
        // its first sample is at phase zero too.
        std::size_t firstSoundFrames;
    };
    const CoreOnset onsets[] = {
        {OplCore::Nuked, 2},
        {OplCore::Woody, 1},
        {OplCore::Mame, 0},
    };
    struct KeyOnCase {
        uint64_t keyOnNs;
        // The first frame at or after the key-on, worked out by hand.
        std::size_t keyOnFrame;
    };
    const KeyOnCase keyOns[] = {
        {10'000'123, 498},
        // Exactly on frame 12,429, which must already hear the key-on.
        {250'000'000, 12'429},
        {250'000'001, 12'430},
    };
    // About 3.1 kHz: a quarter period is four frames, so the sound is loud
    // right from its first samples.
    constexpr uint16_t kFNumber = 0x3FF;
    constexpr uint8_t kBlock = 6;
    constexpr int kLoud = 1000;
    // Silence is 0, or -1 from Nuked: the chip's sine of a silent operator
    // keeps the sign of its phase, and the voice's phase runs from the
    // moment its frequency is set.
    constexpr int kSilence = 1;
    for (const CoreOnset& onset : onsets) {
        for (const KeyOnCase& keyOn : keyOns) {
            SCOPED_TRACE(std::string(oplCoreName(onset.core)) + " key-on at " +
                         std::to_string(keyOn.keyOnNs) + " ns");
            OplChip chip(onset.core);
            Capture capture;
            attach(chip, capture);
            setUpSine(chip, 0, kFNumber);
            chip.write(keyOn.keyOnNs, 0xB0, keyOnValue(kBlock, kFNumber));
            EXPECT_EQ(chip.framesRendered(), keyOn.keyOnFrame);
            chip.renderUpTo(keyOn.keyOnNs + 2'000'000);

            const std::size_t firstSound = keyOn.keyOnFrame + onset.firstSoundFrames;
            ASSERT_GT(capture.frames(), firstSound + 4);
            for (std::size_t frame = 0; frame < firstSound; ++frame) {
                ASSERT_LE(std::abs(int{capture.left(frame)}), kSilence) << "frame " << frame;
                ASSERT_LE(std::abs(int{capture.right(frame)}), kSilence) << "frame " << frame;
            }
            EXPECT_GT(std::abs(int{capture.left(firstSound)}), kSilence);
            int loudest = 0;
            for (std::size_t frame = firstSound; frame < firstSound + 4; ++frame) {
                loudest = std::max(loudest, std::abs(int{capture.left(frame)}));
            }
            EXPECT_GT(loudest, kLoud);
        }
    }
}

// Whatever the sample rate, a 440 Hz tone has 440 rising zero crossings a
// second: the rate reaches the emulator, and frames are not dropped or
// repeated between chunks.
TEST(OplChipTest, PitchDoesNotDependOnTheSampleRate) {
    // F-number 580 in block 4: 580 * 49716 / 2^16 = 439.99 Hz.
    constexpr uint16_t kFNumber = 580;
    constexpr uint8_t kBlock = 4;
    for (const OplCore core : kAllCores) {
        for (const uint32_t rateHz : {49716u, 44100u, 22050u}) {
            SCOPED_TRACE(std::string(oplCoreName(core)) + " at " + std::to_string(rateHz) + " Hz");
            OplChip chip(core, rateHz);
            Capture capture;
            attach(chip, capture);
            const uint64_t keyOnNs = setUpSine(chip, 0, kFNumber) + 1'000'000;
            chip.write(keyOnNs, 0xB0, keyOnValue(kBlock, kFNumber));
            chip.renderUpTo(keyOnNs + 1'100'000'000);
            const std::size_t start = OplChip::framesBefore(keyOnNs, rateHz) + 16;
            const std::size_t end = start + rateHz;
            ASSERT_GE(capture.frames(), end);
            int risingCrossings = 0;
            for (std::size_t frame = start + 1; frame < end; ++frame) {
                if (capture.left(frame - 1) < 0 && capture.left(frame) >= 0) {
                    ++risingCrossings;
                }
            }
            EXPECT_GE(risingCrossings, 439);
            EXPECT_LE(risingCrossings, 441);
        }
    }
}

struct TimedWrite {
    uint64_t timeNs;
    uint8_t reg;
    uint8_t value;
};

// A busy passage: two melodic voices with vibrato, tremolo and feedback,
// then rhythm mode with every drum (the noise generator included), keyed on
// and off at awkward times.
constexpr TimedWrite kPassage[] = {
    {0, 0x01, 0x20},          {25'000, 0xBD, 0xC0},     {50'000, 0x20, 0xE1},
    {75'000, 0x23, 0xE2},     {100'000, 0x40, 0x1A},    {125'000, 0x43, 0x00},
    {150'000, 0x60, 0xF3},    {175'000, 0x63, 0xA4},    {200'000, 0x80, 0x45},
    {225'000, 0x83, 0x36},    {250'000, 0xE0, 0x01},    {275'000, 0xE3, 0x02},
    {300'000, 0xC0, 0x0E},    {325'000, 0xA0, 0x81},    {350'000, 0x21, 0x62},
    {375'000, 0x24, 0x21},    {400'000, 0x41, 0x10},    {425'000, 0x44, 0x04},
    {450'000, 0x61, 0xC5},    {475'000, 0x64, 0xF6},    {500'000, 0x81, 0x27},
    {525'000, 0x84, 0x18},    {550'000, 0xE1, 0x03},    {575'000, 0xC1, 0x07},
    {600'000, 0xA1, 0x6B},    {3'333'333, 0xB0, 0x31},  {7'777'777, 0xB1, 0x2E},
    {61'234'567, 0xB0, 0x11}, {70'000'001, 0xA6, 0x57}, {70'025'001, 0xB6, 0x09},
    {70'050'001, 0xA7, 0x21}, {70'075'001, 0xB7, 0x0A}, {70'100'001, 0xA8, 0x80},
    {70'125'001, 0xB8, 0x09}, {70'150'001, 0x30, 0x01}, {70'175'001, 0x33, 0x01},
    {70'200'001, 0x50, 0x00}, {70'225'001, 0x53, 0x00}, {70'250'001, 0x70, 0xF8},
    {70'275'001, 0x73, 0xF6}, {70'300'001, 0x31, 0x01}, {70'325'001, 0x34, 0x01},
    {70'350'001, 0x51, 0x00}, {70'375'001, 0x54, 0x00}, {70'400'001, 0x71, 0xF7},
    {70'425'001, 0x74, 0xF7}, {70'450'001, 0x32, 0x01}, {70'475'001, 0x35, 0x01},
    {70'500'001, 0x52, 0x00}, {70'525'001, 0x55, 0x00}, {70'550'001, 0x72, 0xF8},
    {70'575'001, 0x75, 0xF5}, {71'000'003, 0xBD, 0xFF}, {150'000'007, 0xBD, 0xE0},
    {170'000'009, 0xBD, 0xEA}, {230'000'011, 0xB1, 0x0E},
};

constexpr uint64_t kPassageEndNs = 300'000'000;

// Plays the passage on a chip, a step at a time.
class PassagePlayer {
public:
    explicit PassagePlayer(OplChip& chip) : chip_(chip) {}

    // Makes the writes up to `timeNs`, then renders up to it.
    void playUntil(uint64_t timeNs) {
        while (next_ < std::size(kPassage) && kPassage[next_].timeNs <= timeNs) {
            chip_.write(kPassage[next_].timeNs, kPassage[next_].reg, kPassage[next_].value);
            ++next_;
        }
        chip_.renderUpTo(timeNs);
    }

private:
    OplChip& chip_;
    std::size_t next_ = 0;
};

// Plays the whole passage in steps of the given lengths, taken in turn,
// calling `betweenSteps` after each.
void playPassage(OplChip& chip, const std::vector<uint64_t>& renderStepsNs,
                 const std::function<void()>& betweenSteps = {}) {
    PassagePlayer player(chip);
    uint64_t timeNs = 0;
    std::size_t step = 0;
    while (timeNs < kPassageEndNs) {
        timeNs += renderStepsNs[step++ % renderStepsNs.size()];
        player.playUntil(timeNs);
        if (betweenSteps) {
            betweenSteps();
        }
    }
}

TEST(OplChipTest, IdenticalInputGivesIdenticalSamples) {
    for (const OplCore core : kAllCores) {
        SCOPED_TRACE(oplCoreName(core));
        // Rendered in steps of one frame's length or so, of a video frame,
        // and of odd lengths up to beyond one chunk: where the audio is cut
        // must make no difference.
        const std::vector<std::vector<uint64_t>> stepPatterns = {
            {16'683'333},
            {20'113, 20'116},
            {1'000'003, 5'555'555, 31'000'007},
        };
        std::vector<Capture> captures(stepPatterns.size() + 2);
        for (std::size_t run = 0; run <= stepPatterns.size(); ++run) {
            OplChip chip(core);
            attach(chip, captures[run]);
            playPassage(chip, stepPatterns[run % stepPatterns.size()]);
        }
        {
            // The last run shares the process with another chip playing
            // the same passage, and with other users of rand(): the noise of
            // the rhythm instruments must still come out the same.
            OplChip chip(core);
            attach(chip, captures.back());
            OplChip other(core);
            PassagePlayer otherPlayer(other);
            uint64_t otherNs = 0;
            playPassage(chip, stepPatterns[0], [&otherPlayer, &otherNs] {
                std::srand(12345);
                otherNs += 3'000'000;
                otherPlayer.playUntil(otherNs);
                (void)std::rand();
            });
        }
        const std::vector<int16_t>& first = captures[0].samples;
        // Identical silence would prove nothing.
        int loudest = 0;
        for (const int16_t sample : first) {
            loudest = std::max(loudest, std::abs(int{sample}));
        }
        EXPECT_GT(loudest, 1000);
        for (std::size_t run = 1; run < captures.size(); ++run) {
            const std::vector<int16_t>& other = captures[run].samples;
            const std::size_t common = std::min(first.size(), other.size());
            std::size_t firstDifference = common;
            for (std::size_t i = 0; i < common; ++i) {
                if (first[i] != other[i]) {
                    firstDifference = i;
                    break;
                }
            }
            EXPECT_EQ(firstDifference, common) << "run " << run << " differs at frame "
                                               << firstDifference / 2;
            // Each run stops at the end of its last step, past 300 ms.
            EXPECT_GE(common, 2 * OplChip::framesBefore(kPassageEndNs, OplChip::kNativeRateHz));
        }
    }
}

// Register 0xBD's top bit deepens tremolo from 1 dB to 4.8 dB. Written
// after the chip has been playing for a while, it must still take effect
// (MAME's fmopl, left to itself, keeps the depth it first rendered with).
TEST(OplChipTest, TremoloDepthChangesMidSong) {
    constexpr uint16_t kFNumber = 0x244;
    constexpr uint64_t kDeepenNs = 100'000'000;
    constexpr uint64_t kEndNs = 700'000'000;
    // Window peaks over 10 ms, from 50 ms after the change to the end: at
    // least two periods of the 3.7 Hz tremolo.
    constexpr std::size_t kWindowFrames = 497;
    for (const OplCore core : kAllCores) {
        SCOPED_TRACE(oplCoreName(core));
        double peakRatio[2] = {0, 0};
        for (const bool deepen : {false, true}) {
            OplChip chip(core);
            Capture capture;
            attach(chip, capture);
            const uint64_t keyOnNs = setUpSine(chip, 0, kFNumber);
            // Tremolo on the carrier, which stays sustained at multiple 1.
            chip.write(keyOnNs, 0x23, 0xA1);
            chip.write(keyOnNs + kWriteSpacingNs, 0xB0, keyOnValue(4, kFNumber));
            if (deepen) {
                chip.write(kDeepenNs, 0xBD, 0x80);
            }
            chip.renderUpTo(kEndNs);
            int lowest = INT32_MAX;
            int highest = 0;
            for (std::size_t start = OplChip::framesBefore(kDeepenNs + 50'000'000, 49716);
                 start + kWindowFrames <= capture.frames(); start += kWindowFrames) {
                int peak = 0;
                for (std::size_t frame = start; frame < start + kWindowFrames; ++frame) {
                    peak = std::max(peak, std::abs(int{capture.left(frame)}));
                }
                lowest = std::min(lowest, peak);
                highest = std::max(highest, peak);
            }
            ASSERT_GT(lowest, 0);
            peakRatio[deepen ? 1 : 0] = static_cast<double>(highest) / lowest;
        }
        // 1 dB is a ratio of 1.12, 4.8 dB one of 1.74.
        EXPECT_LT(peakRatio[0], 1.3);
        EXPECT_GT(peakRatio[1], 1.5);
    }
}

// In OPL2 mode both outputs carry the one mono signal. Nuked OPL3 mixes
// its right channel later in the sample cycle than its left and puts it
// out one sample later; for a voice on channel 0 that is the left sample
// before.
TEST(OplChipTest, BothChannelsCarryTheSignal) {
    struct Case {
        OplCore core;
        std::size_t rightLagFrames;
    };
    const Case cases[] = {{OplCore::Nuked, 1}, {OplCore::Woody, 0}, {OplCore::Mame, 0}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(oplCoreName(testCase.core));
        OplChip chip(testCase.core);
        Capture capture;
        attach(chip, capture);
        constexpr uint16_t kFNumber = 0x2B7;
        const uint64_t keyOnNs = setUpSine(chip, 0, kFNumber) + 777'777;
        chip.write(keyOnNs, 0xB0, keyOnValue(5, kFNumber));
        chip.renderUpTo(keyOnNs + 50'000'000);
        int loudest = 0;
        for (const int16_t sample : capture.samples) {
            loudest = std::max(loudest, std::abs(int{sample}));
        }
        EXPECT_GT(loudest, 1000);
        ASSERT_GT(capture.frames(), testCase.rightLagFrames);
        std::size_t mismatches = 0;
        for (std::size_t frame = testCase.rightLagFrames; frame < capture.frames(); ++frame) {
            if (capture.right(frame) != capture.left(frame - testCase.rightLagFrames)) {
                ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

TEST(OplChipTest, ZeroRateMeansTheChipsOwnRate) {
    OplChip chip(OplCore::Woody, 0);
    EXPECT_EQ(chip.sampleRateHz(), OplChip::kNativeRateHz);
    chip.renderUpTo(1'000'000'000);
    EXPECT_EQ(chip.framesRendered(), 49'716u);
}

}  // namespace
}  // namespace pc::fmdriver
