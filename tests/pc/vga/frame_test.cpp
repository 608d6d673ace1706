// Frames as the running machine hands them out: a change lands on the scan
// line the beam had reached, and a frame with nothing changed is marked so
// and equals the one before.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/frame_pixels.h"

namespace {

using testing_support::Rgb;
using testing_support::pixelAt;
using testing_support::writeCrtc;

constexpr int kWidth = pc::vga::kFrameWidth;
constexpr int kHeight = pc::vga::kFrameHeight;

class FrameCapture : public pc::MachineObserver {
public:
    struct Captured {
        std::vector<uint32_t> pixels;
        bool changed = true;
        uint64_t startNs = 0;
        uint64_t readyNs = 0;
    };
    void onFrame(const pc::vga::Frame& frame) override {
        numbers.push_back(frame.number);
        Captured& captured = frames[frame.number];
        captured.pixels.assign(frame.rgba(), frame.rgba() + kWidth * kHeight);
        captured.changed = frame.changed;
        captured.startNs = frame.startNs;
        captured.readyNs = frame.readyNs;
    }
    std::vector<uint64_t> numbers;
    std::map<uint64_t, Captured> frames;
};

void fillScreen(pc::Machine& machine, uint8_t code, uint8_t attribute) {
    for (uint16_t cell = 0; cell < 2000; ++cell) {
        machine.writeText(static_cast<uint16_t>(cell * 2), code);
        machine.writeText(static_cast<uint16_t>(cell * 2 + 1), attribute);
    }
}

// Blue background (DAC entry 1) turned red while frame 2 is being scanned.
// The entry is committed 3 us after the time given: early in a line's
// displayed dots, or in its horizontal blank.
TEST(FrameScanLines, ADacChangeMidFrameSplitsThatFrameAtTheBeamLine) {
    enum class Within { DisplayedDots, HorizontalBlank };
    struct Case {
        uint64_t line;
        Within within;
    };
    const Case cases[] = {{0, Within::DisplayedDots},   {1, Within::DisplayedDots},   {137, Within::DisplayedDots},
                          {200, Within::DisplayedDots}, {399, Within::DisplayedDots}, {0, Within::HorizontalBlank},
                          {137, Within::HorizontalBlank}, {398, Within::HorizontalBlank},
                          {399, Within::HorizontalBlank}, {405, Within::DisplayedDots}};
    const Rgb blue{0x00, 0x00, 0xAA};
    const Rgb red{0xFF, 0x00, 0x00};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        FrameCapture capture;
        machine.addObserver(&capture);
        writeCrtc(machine, 0x0A, 0x20);
        fillScreen(machine, ' ', 0x1F);
        // 0.5 us in is dot 14 of the line (committed by dot 99); 26 us in is
        // dot 736, in the horizontal blank after the 720 displayed dots.
        const uint64_t intoLineNs = testCase.within == Within::DisplayedDots ? 500 : 26'000;
        machine.advanceTo(pc::vga::timeOfLine(2, testCase.line) + intoLineNs);
        machine.writePort(0x3C8, 1);
        machine.writePort(0x3C9, 0x3F);
        machine.writePort(0x3C9, 0x00);
        machine.writePort(0x3C9, 0x00);
        machine.advanceTo(pc::vga::timeOfLine(4, 0));

        SCOPED_TRACE("change at line " + std::to_string(testCase.line) +
                     (testCase.within == Within::DisplayedDots ? " during its dots" : " in its horizontal blank"));
        ASSERT_EQ(capture.frames.count(2), 1u);
        ASSERT_EQ(capture.frames.count(3), 1u);
        const std::vector<uint32_t>& during = capture.frames[2].pixels;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto line = static_cast<uint64_t>(y);
            const bool scanned = line < testCase.line || (line == testCase.line && testCase.within == Within::HorizontalBlank);
            const bool beamOnIt = line == testCase.line && testCase.within == Within::DisplayedDots;
            for (int x = 0; x < kWidth; x += 7) {
                const Rgb shown = pixelAt(during, x, y);
                if (beamOnIt && x < 200) {
                    // Dots the beam had passed on the line it was scanning:
                    // either colour, as a line may be drawn whole.
                    wrong += shown != blue && shown != red;
                } else if (beamOnIt) {
                    wrong += shown != red;  // dots it had yet to reach
                } else {
                    wrong += shown != (scanned ? blue : red);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // A change after the displayed lines belongs to the next frame.
        EXPECT_EQ(capture.frames[2].changed, testCase.line < 400);
        EXPECT_TRUE(capture.frames[3].changed);
        int wrongAfter = 0;
        for (int y = 0; y < kHeight; ++y) {
            wrongAfter += pixelAt(capture.frames[3].pixels, 360, y) != red;
        }
        EXPECT_EQ(wrongAfter, 0) << "the frame after";
    }
}

// Two changes of one entry within a frame: each band of lines keeps the
// colours the DAC gave while it was scanned, whenever the frame is made into
// RGBA.
TEST(FrameScanLines, EachBandOfAFrameKeepsTheDacOfItsOwnLines) {
    const Rgb blue{0x00, 0x00, 0xAA};
    const Rgb red{0xFF, 0x00, 0x00};
    const Rgb green{0x00, 0xFF, 0x00};
    pc::Machine machine;
    FrameCapture capture;
    machine.addObserver(&capture);
    writeCrtc(machine, 0x0A, 0x20);
    fillScreen(machine, ' ', 0x1F);
    const auto setEntryOne = [&](uint8_t red6, uint8_t green6) {
        machine.writePort(0x3C8, 1);
        machine.writePort(0x3C9, red6);
        machine.writePort(0x3C9, green6);
        machine.writePort(0x3C9, 0x00);
    };
    machine.advanceTo(pc::vga::timeOfLine(2, 100) + 26'000);
    setEntryOne(0x3F, 0x00);
    machine.advanceTo(pc::vga::timeOfLine(2, 250) + 26'000);
    setEntryOne(0x00, 0x3F);
    machine.advanceTo(pc::vga::timeOfLine(3, 0));
    ASSERT_EQ(capture.frames.count(2), 1u);
    const std::vector<uint32_t>& frame = capture.frames[2].pixels;
    for (const auto& [y, colour] : {std::pair{0, blue}, std::pair{100, blue}, std::pair{101, red},
                                    std::pair{250, red}, std::pair{251, green}, std::pair{399, green}}) {
        EXPECT_EQ(pixelAt(frame, 360, y), colour) << "line " << y;
    }
}

TEST(FrameSequence, FramesComeOncePerFrameAtTheEndOfTheirDisplayedLines) {
    pc::Machine machine;
    FrameCapture capture;
    machine.addObserver(&capture);
    machine.advanceTo(pc::vga::timeOfLine(6, 0));
    EXPECT_EQ(capture.numbers, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));
    for (const auto& [number, frame] : capture.frames) {
        EXPECT_EQ(frame.startNs, pc::vga::timeOfLine(number, 0));
        EXPECT_EQ(frame.readyNs, pc::vga::timeOfLine(number, 400));
    }
}

// Frames whose state did not change are marked unchanged and repeat the
// frame before; those where the cursor or a blinking cell changes phase
// (cursor every 16 frames, blink every 32) are drawn again.
TEST(FrameSequence, UnchangedFramesAreMarkedAndEqualThePreviousOne) {
    enum class Cursor { Shown, Hidden };
    enum class Blinking { Present, Absent };
    struct Case {
        Cursor cursor;
        Blinking blinking;
    };
    const Case cases[] = {{Cursor::Shown, Blinking::Absent},
                          {Cursor::Hidden, Blinking::Present},
                          {Cursor::Hidden, Blinking::Absent},
                          {Cursor::Shown, Blinking::Present}};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        FrameCapture capture;
        machine.addObserver(&capture);
        if (testCase.cursor == Cursor::Hidden) {
            writeCrtc(machine, 0x0A, 0x20);
        }
        if (testCase.blinking == Blinking::Present) {
            machine.writeText(10 * 160 + 20, 'B');
            machine.writeText(10 * 160 + 21, 0x9E);
        }
        machine.advanceTo(pc::vga::timeOfLine(70, 0));

        const std::string name = std::string(testCase.cursor == Cursor::Shown ? "cursor shown" : "cursor hidden") +
                                 (testCase.blinking == Blinking::Present ? ", blinking cell" : ", no blinking cell");
        SCOPED_TRACE(name);
        for (uint64_t number = 2; number < 70; ++number) {
            const bool cursorToggles = testCase.cursor == Cursor::Shown && number % 16 == 0;
            const bool blinkToggles = testCase.blinking == Blinking::Present && number % 32 == 0;
            const FrameCapture::Captured& frame = capture.frames[number];
            const FrameCapture::Captured& previous = capture.frames[number - 1];
            if (cursorToggles || blinkToggles) {
                EXPECT_TRUE(frame.changed) << "frame " << number;
                EXPECT_NE(frame.pixels, previous.pixels) << "frame " << number;
            } else {
                EXPECT_FALSE(frame.changed) << "frame " << number;
                EXPECT_EQ(frame.pixels, previous.pixels) << "frame " << number;
            }
        }
        // Every frame handed out, redrawn or repeated, is what its state and
        // frame number give.
        for (uint64_t number = 2; number < 70; number += 3) {
            const uint32_t* still = machine.vga().renderStill(number);
            EXPECT_TRUE(std::equal(still, still + kWidth * kHeight, capture.frames[number].pixels.begin()))
                << "frame " << number;
        }
    }
}

// A change made between frames, in the vertical blank, is shown by the next
// frame, which is marked changed; the frames after it are unchanged again.
TEST(FrameSequence, AChangeInTheVerticalBlankMarksTheNextFrame) {
    const uint64_t changeLines[] = {400, 420, 448};
    for (const uint64_t changeLine : changeLines) {
        pc::Machine machine;
        FrameCapture capture;
        machine.addObserver(&capture);
        writeCrtc(machine, 0x0A, 0x20);
        machine.advanceTo(pc::vga::timeOfLine(5, changeLine));
        machine.writeText(12 * 160 + 40, 0xDB);
        machine.writeText(12 * 160 + 41, 0x4F);
        machine.advanceTo(pc::vga::timeOfLine(10, 0));

        SCOPED_TRACE("change at line " + std::to_string(changeLine));
        EXPECT_FALSE(capture.frames[5].changed);
        EXPECT_TRUE(capture.frames[6].changed);
        EXPECT_NE(capture.frames[6].pixels, capture.frames[5].pixels);
        EXPECT_EQ(pixelAt(capture.frames[6].pixels, 20 * 9 + 4, 12 * 16 + 8), (Rgb{0xFF, 0xFF, 0xFF}));
        for (uint64_t number = 7; number < 10; ++number) {
            EXPECT_FALSE(capture.frames[number].changed) << "frame " << number;
            EXPECT_EQ(capture.frames[number].pixels, capture.frames[6].pixels) << "frame " << number;
        }
    }
}

}  // namespace

// With drawing off, frames still come on time with their line sources, but
// the pixels stay what they were.
TEST(FrameSequence, WithDrawingOffFramesKeepTheirTimesButNoPixelsAreDrawn) {
    pc::Machine machine;
    FrameCapture capture;
    machine.addObserver(&capture);
    machine.advanceTo(pc::vga::timeOfLine(2, 0));
    const std::vector<uint32_t> before = capture.frames.at(1).pixels;
    machine.vga().setDrawing(false);
    fillScreen(machine, 0xDB, 0x4E);
    machine.advanceTo(pc::vga::timeOfLine(5, 0));
    EXPECT_EQ(capture.numbers.back(), 4u);
    EXPECT_EQ(capture.frames.at(4).readyNs, pc::vga::timeOfLine(4, 400));
    EXPECT_EQ(capture.frames.at(4).pixels, before);
    machine.vga().setDrawing(true);
    machine.advanceTo(pc::vga::timeOfLine(7, 0));
    EXPECT_NE(capture.frames.at(6).pixels, before);
}
