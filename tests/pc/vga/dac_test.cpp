// The DAC seen through its ports: index and component sequencing, 6-bit
// values, the read state port, and the pixel mask on the way to the screen.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "support/frame_pixels.h"

namespace {

using testing_support::Rgb;
using testing_support::pixelAt;

constexpr uint16_t kPixelMaskPort = 0x3C6;
constexpr uint16_t kReadIndexPort = 0x3C7;
constexpr uint16_t kWriteIndexPort = 0x3C8;
constexpr uint16_t kDataPort = 0x3C9;

void writeEntry(pc::Machine& machine, uint8_t index, Rgb colour) {
    machine.writePort(kWriteIndexPort, index);
    machine.writePort(kDataPort, colour.red);
    machine.writePort(kDataPort, colour.green);
    machine.writePort(kDataPort, colour.blue);
}

Rgb readEntry(pc::Machine& machine, uint8_t index) {
    machine.writePort(kReadIndexPort, index);
    Rgb colour;
    colour.red = machine.readPort(kDataPort);
    colour.green = machine.readPort(kDataPort);
    colour.blue = machine.readPort(kDataPort);
    return colour;
}

TEST(DacPorts, WriteIndexAdvancesAfterBlueAndWrapsFrom255To0) {
    pc::Machine machine;
    machine.writePort(kWriteIndexPort, 254);
    const uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<uint8_t> indexAfterEachWrite;
    for (const uint8_t value : values) {
        machine.writePort(kDataPort, value);
        indexAfterEachWrite.push_back(machine.readPort(kWriteIndexPort));
    }
    // The index moves only once a whole entry (red, green, blue) is in.
    EXPECT_EQ(indexAfterEachWrite, (std::vector<uint8_t>{254, 254, 255, 255, 255, 0, 0, 0, 1, 1, 1, 2}));
    const auto& dac = machine.vga().dac();
    EXPECT_EQ(dac.entry(254).red, 1);
    EXPECT_EQ(dac.entry(254).green, 2);
    EXPECT_EQ(dac.entry(254).blue, 3);
    EXPECT_EQ(dac.entry(255).red, 4);
    EXPECT_EQ(dac.entry(255).blue, 6);
    EXPECT_EQ(dac.entry(0).red, 7);
    EXPECT_EQ(dac.entry(0).blue, 9);
    EXPECT_EQ(dac.entry(1).green, 11);
}

TEST(DacPorts, ReadIndexAdvancesAfterBlueAndWrapsFrom255To0) {
    pc::Machine machine;
    writeEntry(machine, 255, {0x21, 0x22, 0x23});
    writeEntry(machine, 0, {0x31, 0x32, 0x33});
    writeEntry(machine, 1, {0x01, 0x02, 0x03});

    machine.writePort(kReadIndexPort, 255);
    std::vector<uint8_t> read;
    for (int i = 0; i < 9; ++i) {
        read.push_back(machine.readPort(kDataPort));
    }
    EXPECT_EQ(read, (std::vector<uint8_t>{0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x01, 0x02, 0x03}));
}

TEST(DacPorts, ValuesKeepTheirLowSixBits) {
    pc::Machine machine;
    const uint8_t written[] = {0x00, 0x01, 0x3F, 0x40, 0x7F, 0x80, 0xC1, 0xFF, 0x95};
    machine.writePort(kWriteIndexPort, 40);
    for (const uint8_t value : written) {
        machine.writePort(kDataPort, value);
    }
    machine.writePort(kReadIndexPort, 40);
    for (const uint8_t value : written) {
        EXPECT_EQ(machine.readPort(kDataPort), value & 0x3F) << "written " << int{value};
    }
}

TEST(DacPorts, AnIndexWriteRestartsTheComponentsAndAHalfEntryIsNotCommitted) {
    pc::Machine machine;
    writeEntry(machine, 9, {0x11, 0x12, 0x13});

    machine.writePort(kWriteIndexPort, 9);
    machine.writePort(kDataPort, 0x2A);
    machine.writePort(kDataPort, 0x2B);
    // Red and green alone leave the entry as it was.
    EXPECT_EQ(readEntry(machine, 9), (Rgb{0x11, 0x12, 0x13}));

    writeEntry(machine, 9, {0x05, 0x06, 0x07});
    EXPECT_EQ(readEntry(machine, 9), (Rgb{0x05, 0x06, 0x07}));
    EXPECT_EQ(machine.readPort(kWriteIndexPort), 10);
}

TEST(DacPorts, ReadIndexPortGivesTheDirectionOfTheLastIndexWrite) {
    pc::Machine machine;
    struct Step {
        uint16_t port;
        uint8_t expectedState;
    };
    const Step steps[] = {{kReadIndexPort, 3}, {kWriteIndexPort, 0}, {kReadIndexPort, 3},
                          {kReadIndexPort, 3}, {kWriteIndexPort, 0}, {kWriteIndexPort, 0}};
    for (const Step& step : steps) {
        machine.writePort(step.port, 0x10);
        EXPECT_EQ(machine.readPort(kReadIndexPort), step.expectedState) << "after a write to " << step.port;
    }
}

// One address register serves both directions (IBM VGA technical
// reference, "Video DAC"): 0x3C8 reads back whatever address either port
// set, and the data port reads the palette only in read mode.
TEST(DacPorts, OneAddressForBothDirections) {
    pc::Machine machine;
    machine.writePort(kWriteIndexPort, 40);
    machine.writePort(kReadIndexPort, 5);
    EXPECT_EQ(machine.readPort(kWriteIndexPort), 5);
    machine.readPort(kDataPort);
    machine.readPort(kDataPort);
    machine.readPort(kDataPort);
    EXPECT_EQ(machine.readPort(kWriteIndexPort), 6) << "a whole entry read advances the address";
    // Written after a read address was set, an entry lands at the address.
    writeEntry(machine, 7, {0x07, 0x08, 0x09});
    machine.writePort(kReadIndexPort, 20);
    machine.writePort(kDataPort, 0x01);
    machine.writePort(kDataPort, 0x02);
    machine.writePort(kDataPort, 0x03);
    EXPECT_EQ(readEntry(machine, 20), (Rgb{0x01, 0x02, 0x03}));
    EXPECT_EQ(readEntry(machine, 7), (Rgb{0x07, 0x08, 0x09}));
}

// A palette read whose index went to the write port reads the read latch,
// loaded when read mode was last set, not the entry asked for.
TEST(DacPorts, AReadSetUpThroughTheWritePortDoesNotReadThePalette) {
    pc::Machine machine;
    writeEntry(machine, 0, {0x10, 0x11, 0x12});
    writeEntry(machine, 1, {0x20, 0x21, 0x22});
    writeEntry(machine, 9, {0x3A, 0x3B, 0x3C});
    EXPECT_EQ(readEntry(machine, 0), (Rgb{0x10, 0x11, 0x12}));  // the latch now holds entry 1
    machine.writePort(kWriteIndexPort, 9);
    Rgb colour;
    colour.red = machine.readPort(kDataPort);
    colour.green = machine.readPort(kDataPort);
    colour.blue = machine.readPort(kDataPort);
    EXPECT_EQ(colour, (Rgb{0x20, 0x21, 0x22}));
    EXPECT_EQ(machine.readPort(kWriteIndexPort), 9) << "reads in write mode leave the address";
    EXPECT_EQ(readEntry(machine, 9), (Rgb{0x3A, 0x3B, 0x3C}));
}

// A cell of background colour 6 goes through attribute palette register 6
// (0x14 in mode 3), so the DAC index the mask is applied to has bits 2 and 4.
TEST(DacPixelMask, AndsTheColourIndexOfRenderedPixels) {
    struct Case {
        uint8_t mask;
        uint8_t shownEntry;
    };
    const Case cases[] = {{0xFF, 0x14}, {0x3C, 0x14}, {0x0F, 0x04}, {0xF0, 0x10}, {0x00, 0x00}};
    const std::array<std::pair<uint8_t, Rgb>, 4> entries = {
        {{0x14, {0x3F, 0x00, 0x00}}, {0x04, {0x00, 0x3F, 0x00}}, {0x10, {0x00, 0x00, 0x3F}}, {0x00, {0x3F, 0x3F, 0x00}}}};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        for (const auto& [index, colour] : entries) {
            writeEntry(machine, index, colour);
        }
        const uint16_t cell = (5 * 80 + 5) * 2;
        machine.writeText(cell, ' ');
        machine.writeText(cell + 1, 0x60);
        machine.writePort(kPixelMaskPort, testCase.mask);
        EXPECT_EQ(machine.readPort(kPixelMaskPort), testCase.mask);

        Rgb expected;
        for (const auto& [index, colour] : entries) {
            if (index == testCase.shownEntry) {
                expected = Rgb{static_cast<uint8_t>(colour.red ? 255 : 0), static_cast<uint8_t>(colour.green ? 255 : 0),
                               static_cast<uint8_t>(colour.blue ? 255 : 0)};
            }
        }
        const uint32_t* pixels = machine.vga().renderStill(0);
        for (int y = 5 * 16; y < 6 * 16; ++y) {
            for (int x = 5 * 9; x < 6 * 9; ++x) {
                ASSERT_EQ(pixelAt(pixels, x, y), expected) << "mask " << int{testCase.mask} << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
