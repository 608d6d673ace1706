// The real-mode address space: 16-bit offset wrap within a segment, the
// 1 MiB wrap, host windows read and written in place, and the text memory
// offsets of the contract.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/hw/far_address.h"
#include "pc/machine.h"

namespace {

// A linear address is segment times 16 plus offset, so 1000:FFFE is 0x1FFFE. The 16-bit offset
// wraps to 0000 without carrying into the segment.
TEST(MemoryFarReads, OffsetsWrapWithinTheirSegment) {
    pc::Machine machine;
    pc::Memory& memory = machine.memory();
    memory.write8(0x1FFFE, 0xA1);  // 1000:FFFE
    memory.write8(0x1FFFF, 0xA2);  // 1000:FFFF
    memory.write8(0x10000, 0xB1);  // 1000:0000
    memory.write8(0x10001, 0xB2);
    memory.write8(0x20000, 0xEE);  // where a read running past the segment would go
    memory.write8(0x20001, 0xEF);

    EXPECT_EQ(machine.readFar({0x1000, 0xFFFF}), 0xA2);
    // FFFF plus 1 gives 1000:0000, linear 0x10000, hence 0xB1. A carry into linear 0x20000 would
    // read 0xEE instead.
    EXPECT_EQ(machine.readFar(hw::offsetBy({0x1000, 0xFFFF}, 1)), 0xB1);

    std::array<uint8_t, 4> block{};
    // The wrap also has to happen inside a block: two bytes come from the segment's end, the other
    // two from its start.
    memory.readFarBlock({0x1000, 0xFFFE}, block);
    EXPECT_EQ(block, (std::array<uint8_t, 4>{0xA1, 0xA2, 0xB1, 0xB2}));
}

TEST(MemoryFarReads, AddressesWrapAtOneMegabyte) {
    struct Case {
        hw::FarAddress address;
        uint32_t linear;
    };
    // The sum is taken modulo 0x100000: FFFF:0010 is 0xFFFF0 + 0x10 = 0x100000, which becomes 0,
    // and FFFF:FFFF is 0x10FFEF, which becomes 0x0FFEF.
    const Case cases[] = {
        {{0xFFFF, 0x0010}, 0x00000}, {{0xFFFF, 0x0011}, 0x00001}, {{0xFFFF, 0xFFFF}, 0x0FFEF},
        {{0xFFFF, 0x000F}, 0xFFFFF}, {{0xF000, 0xFFFF}, 0xFFFFF}, {{0x0000, 0x0000}, 0x00000},
    };
    for (const Case& testCase : cases) {
        // A new machine for each case, since several cases share a linear address and a marker
        // left by an earlier one would hide a wrong read.
        pc::Machine machine;
        machine.memory().write8(testCase.linear, 0x5C);
        EXPECT_EQ(machine.readFar(testCase.address), 0x5C)
            << std::hex << testCase.address.segment << ":" << testCase.address.offset;
    }

    pc::Machine machine;
    pc::Memory& memory = machine.memory();
    memory.write8(0xFFFFF, 0x12);
    memory.write8(0x00000, 0x34);
    // The low byte comes from the last address and the high byte from linear 0.
    EXPECT_EQ(memory.read16(0xFFFFF), 0x3412);
    memory.write16(0xFFFFF, 0xABCD);
    EXPECT_EQ(memory.read8(0x00000), 0xAB);
    memory.write8(0x00001, 0x66);
    std::array<uint8_t, 3> block{};
    // The block starts at linear 0xFFFFF and goes on at 0 and 1, so it picks up both halves of the
    // wrapped word write and then 0x66.
    memory.readFarBlock({0xFFFF, 0x000F}, block);
    EXPECT_EQ(block, (std::array<uint8_t, 3>{0xCD, 0xAB, 0x66}));
}

TEST(MemoryWindows, ReadAndWriteHostBytesInPlace) {
    pc::Machine machine;
    pc::Memory& memory = machine.memory();
    memory.write8(0x300FF, 0x11);  // 3000:00FF, just below the window
    memory.write8(0x30140, 0x22);  // 3000:0140, just past it
    memory.write8(0x30120, 0x33);  // under the window: hidden while mapped
    std::vector<uint8_t> host(64);
    for (std::size_t i = 0; i < host.size(); ++i) {
        host[i] = static_cast<uint8_t>(0x80 + i);
    }
    // The window covers linear 0x30100 to 0x3013F. It refers to the vector's own bytes, so the
    // vector must not reallocate while it is mapped.
    memory.mapWindow(0x3000, 0x0100, host);

    for (uint16_t i = 0; i < 64; ++i) {
        ASSERT_EQ(machine.readFar({0x3000, static_cast<uint16_t>(0x0100 + i)}), 0x80 + i) << i;
        ASSERT_EQ(machine.readFar({0x3010, i}), 0x80 + i) << "the same bytes through another segment";
    }
    EXPECT_EQ(machine.readFar({0x3000, 0x00FF}), 0x11);
    EXPECT_EQ(machine.readFar({0x3000, 0x0140}), 0x22);

    memory.write8(0x30105, 0x77);
    EXPECT_EQ(host[5], 0x77);
    EXPECT_EQ(memory.ram()[0x30105], 0x00) << "a write into the window reaches the host bytes only";
    // The low byte goes to the last host byte at 0x3013F, the high byte to RAM at 0x30140, so a
    // word write has to choose its target byte by byte.
    memory.write16(0x3013F, 0xBBAA);  // straddles the window's end
    EXPECT_EQ(host[63], 0xAA);
    EXPECT_EQ(memory.read8(0x30140), 0xBB);
    host[10] = 0x99;  // the host side changes, the machine sees it at once
    EXPECT_EQ(machine.readFar({0x3000, 0x010A}), 0x99);

    // Unmapping uncovers the RAM byte written before the window was mapped.
    memory.clearWindows();
    EXPECT_EQ(machine.readFar({0x3000, 0x0120}), 0x33);
}

TEST(MemoryWindows, SeveralWindowsAndBlockReadsAcrossTheirEdges) {
    pc::Machine machine;
    pc::Memory& memory = machine.memory();
    std::vector<uint8_t> first(16, 0xA0);
    std::vector<uint8_t> second(16, 0xB0);
    memory.write8(0x40010, 0xCC);
    memory.mapWindow(0x4000, 0x0000, first);
    // The windows leave RAM visible at offsets 0x10 to 0x1F, so the block read below has to change
    // source twice.
    memory.mapWindow(0x4000, 0x0020, second);

    std::array<uint8_t, 0x30> block{};
    memory.readFarBlock({0x4000, 0x0000}, block);
    for (std::size_t i = 0; i < block.size(); ++i) {
        const uint8_t expected = i < 0x10 ? 0xA0 : i < 0x20 ? (i == 0x10 ? 0xCC : 0x00) : 0xB0;
        EXPECT_EQ(block[i], expected) << "offset " << i;
    }
}

// A fill lands in a window it crosses, as single writes would, and stores
// plain RAM words low byte first.
TEST(MemoryWindows, FillsWriteThroughWindowsTheyCross) {
    pc::Machine machine;
    pc::Memory& memory = machine.memory();
    std::vector<uint8_t> host(8, 0x00);
    memory.mapWindow(0x5000, 0x0004, host);
    // The count is in words: 8 words fill 0x50000 to 0x5000F, and the window takes the middle 8
    // bytes, 0x50004 to 0x5000B. It starts a whole number of words into the fill, so host[0]
    // receives a low byte.
    memory.fill16(0x50000, 0x1234, 8);
    memory.fill16(0x60000, 0xABCD, 2);

    EXPECT_EQ(memory.read16(0x50000), 0x1234);
    EXPECT_EQ(memory.read16(0x5000E), 0x1234);
    EXPECT_EQ(host, (std::vector<uint8_t>{0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12}));
    EXPECT_EQ(memory.read8(0x50010), 0x00);
    EXPECT_EQ(memory.read8(0x60000), 0xCD);
    EXPECT_EQ(memory.read8(0x60003), 0xAB);
    EXPECT_EQ(memory.read8(0x60004), 0x00);
}

// A window at FFFF:0000 runs past 1 MiB; its bytes from FFFF:0010 on are
// where the 1 MiB wrap puts them, at linear 0 onwards.
TEST(MemoryWindows, AWindowAtTheTopOfTheAddressSpaceWrapsToo) {
    pc::Machine machine;
    std::vector<uint8_t> host(32);
    for (std::size_t i = 0; i < host.size(); ++i) {
        host[i] = static_cast<uint8_t>(0x40 + i);
    }
    // The first 16 host bytes lie at 0xFFFF0 to 0xFFFFF, the other 16 at linear 0 to 0xF.
    machine.memory().mapWindow(0xFFFF, 0x0000, host);
    EXPECT_EQ(machine.readFar({0xFFFF, 0x000F}), 0x4F);
    EXPECT_EQ(machine.readFar({0xFFFF, 0x0010}), 0x50);
    EXPECT_EQ(machine.readFar({0xFFFF, 0x001F}), 0x5F);
}

TEST(TextMemoryContract, OffsetsWrapWithin32KiB) {
    pc::Machine machine;
    // Text memory starts at 0xB8000 and offsets are taken modulo 0x8000, so 0x8005 and 0x0005 name
    // the same byte.
    machine.writeText(0x8005, 0x61);
    EXPECT_EQ(machine.memory().read8(0xB8005), 0x61);
    EXPECT_EQ(machine.readText(0x0005), 0x61);
    EXPECT_EQ(machine.readText(0xFFFF), machine.memory().read8(0xBFFFF));

    const uint8_t source[4] = {1, 2, 3, 4};
    // Two bytes fit before the end of the 32 KiB, and the rest continue at its start.
    machine.copyToText(0x7FFE, source, 4);
    EXPECT_EQ(machine.memory().read8(0xBFFFE), 1);
    EXPECT_EQ(machine.memory().read8(0xBFFFF), 2);
    EXPECT_EQ(machine.memory().read8(0xB8000), 3);
    EXPECT_EQ(machine.memory().read8(0xB8001), 4);
}

TEST(TextMemoryContract, MoveHandlesOverlapInBothDirections) {
    struct Case {
        uint16_t source;
        uint16_t destination;
        uint16_t count;
    };
    // With the destination above the source, as in 100 to 104, a plain ascending copy would
    // overwrite bytes 104 onwards before reading them; with it below, a descending copy would do
    // the same. The last two cases move two 160-byte text rows by one row.
    const Case cases[] = {{100, 104, 20}, {104, 100, 20}, {100, 100, 8}, {0, 160, 320}, {160, 0, 320}};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        std::vector<uint8_t> before(1024);
        for (uint16_t i = 0; i < before.size(); ++i) {
            // The pattern repeats only every 256 bytes, so a byte moved by 4 or 160 places differs
            // from the one it replaces.
            before[i] = static_cast<uint8_t>(i * 7 + 3);
            machine.memory().write8(0xB8000u + i, before[i]);
        }
        machine.moveText(testCase.source, testCase.destination, testCase.count);

        // Built from the untouched snapshot, so overlap cannot affect the expected bytes.
        // Comparing all 1024 also catches writes outside the destination.
        std::vector<uint8_t> expected = before;
        for (uint16_t i = 0; i < testCase.count; ++i) {
            expected[testCase.destination + i] = before[testCase.source + i];
        }
        std::vector<uint8_t> after(before.size());
        for (uint16_t i = 0; i < after.size(); ++i) {
            after[i] = machine.memory().read8(0xB8000u + i);
        }
        EXPECT_EQ(after, expected) << testCase.source << " -> " << testCase.destination << " x " << testCase.count;
    }
}

}  // namespace
