/*
 * These tests check how the player finds a resident music driver by the text in its interrupt
 * handler, how it turns a song's header into driver commands, and when in a whole run those
 * commands are sent. The search tests write handlers into a machine without a driver. The song
 * tests build a song in the block's music area or straight in memory and then read back the
 * recorded calls of interrupt 0x80, where BX is the command's number. In the routines run here the
 * console and the driver state are set up before the search, and the search comes before a song is
 * loaded.
 */
#include "core/music/music_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/block/block.h"
#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/player/presentation.h"
#include "support/player_fixture.h"

namespace {

using testing_support::Block;
using testing_support::builtInBlock;
using testing_support::RecordedEvent;

// A machine with no resident driver, so the tests place signatures themselves.
class DriverSearchTest : public testing_support::PlayerTest {
protected:
    // Static, because the constructor calls it to build the machine, before the members are there.
    static pc::MachineConfig noDriver() {
        pc::MachineConfig config;
        config.musicDriverInterrupt = -1;
        return config;
    }
    DriverSearchTest() : bare(noDriver()) {}

    // Points an interrupt at a handler of its own with text at an offset.
    void handlerWith(uint8_t interruptNumber, uint16_t offset, const char* text) {
        // Handlers stand 0x40 paragraphs (1024 bytes) apart, so a text at the farther place,
        // 0x1FE, stays clear of the next one: 0x85 gives segment 0x5140. The offset of 0x10 is not
        // zero, so a search that counted from the segment's start instead of the handler would
        // miss.
        const hw::FarAddress handler{static_cast<uint16_t>(0x3000 + interruptNumber * 0x40), 0x0010};
        bare.setInterruptVector(interruptNumber, handler);
        for (std::size_t i = 0; i < std::strlen(text); ++i) {
            bare.memory().write8(pc::linearAddress(hw::offsetBy(handler, static_cast<uint16_t>(offset + i))),
                                 static_cast<uint8_t>(text[i]));
        }
    }
    struct Search {
        bool found;
        uint8_t interrupt;
    };
    // Runs the search in a freshly loaded program and copies out its answer and the interrupt kept
    // in the driver state. An interruptBefore of 0 leaves the state as its own start-up set it.
    Search search(uint8_t interruptBefore = 0) {
        bare.load(app::playerProgram());
        Search result{};
        bare.runRoutine([&] {
            core::initConsole();
            core::initMusicDriverState();
            // Written after the state is set up, which could otherwise overwrite it, and before
            // the search, which must leave it alone when it finds nothing.
            if (interruptBefore != 0) core::musicDriver.driverInterrupt = interruptBefore;
            result.found = core::findMusicDriver();
            result.interrupt = core::musicDriver.driverInterrupt;
        });
        return result;
    }

    pc::Machine bare;
};

// Both handlers carry the same text at the same place, so the interrupt's number alone decides
// between 0x85 and 0x8A.
TEST_F(DriverSearchTest, TheHighestInterruptCarryingTheSignatureWins) {
    handlerWith(0x85, 0x115, "Sound");
    handlerWith(0x8A, 0x115, "Sound");
    const Search result = search();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.interrupt, 0x8A);
}

TEST_F(DriverSearchTest, TheSecondPlaceCountsToo) {
    handlerWith(0x83, 0x1FE, "Sound");
    const Search result = search();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.interrupt, 0x83);
}

TEST_F(DriverSearchTest, CaseMattersAndNoMatchKeepsTheInterrupt) {
    handlerWith(0x81, 0x116, "Sound");  // one byte off the place
    handlerWith(0x82, 0x115, "sound");
    handlerWith(0x84, 0x1FE, "SOUND");
    // The byte after the four letters is whatever memory holds there, not a "d", so a match on the
    // beginning alone would be wrong.
    handlerWith(0x86, 0x115, "Soun");
    handlerWith(0x88, 0x1FE, "sOund");
    // 0x8C has no handler with the text, so it can only be left over from before the search.
    const Search result = search(0x8C);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.interrupt, 0x8C);
}

TEST_F(DriverSearchTest, TheEmulatedPcsOwnDriverIsFoundOnItsInterrupt) {
    // The lowest, a middle and the highest interrupt of the range, to catch a search that stops
    // one short at either end.
    for (const int number : {0x80, 0x87, 0x8F}) {
        pc::MachineConfig config;
        config.musicDriverInterrupt = number;
        config.synthesizeAudio = false;
        pc::Machine withDriver(config);
        withDriver.load(app::playerProgram());
        bool found = false;
        uint8_t interrupt = 0;
        withDriver.runRoutine([&] {
            core::initConsole();
            core::initMusicDriverState();
            found = core::findMusicDriver();
            interrupt = core::musicDriver.driverInterrupt;
        });
        EXPECT_TRUE(found);
        EXPECT_EQ(interrupt, number);
    }
}

// A song header in the block's music area.
Block blockWithSongHeader(uint16_t instrumentOffset, uint16_t musicOffset, uint16_t ticksPerSecond,
                          uint16_t instrumentCount) {
    Block block = builtInBlock();
    uint8_t* song = &block[core::kMusicAreaOffset];
    // The 64 cleared bytes cover the header and what follows it up to offset 64, where the callers
    // place the music; header fields not set below are therefore zero.
    std::memset(song, 0, 64);
    std::memcpy(song, "CTMF", 4);
    // Stores a word low byte first, as the PC reads it: 0x1234 becomes 0x34, 0x12.
    const auto put = [song](int at, uint16_t value) {
        song[at] = static_cast<uint8_t>(value & 0xFF);
        song[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    song[4] = 0x01;
    song[5] = 0x01;
    put(6, instrumentOffset);
    put(8, musicOffset);
    put(12, ticksPerSecond);
    put(36, instrumentCount);
    // An instrument, and a music block that ends at once.
    song[64] = 0x00;
    song[65] = 0xFF;
    song[66] = 0x2F;
    song[67] = 0x00;
    return block;
}

class SongControlTest : public testing_support::PlayerTest {
protected:
    // The driver commands of a whole run: (BX, AX, CX, DX) before each call.
    std::vector<RecordedEvent> driverCommands() const { return recorder.interrupts(0x80); }
};

// The divisor is 1193180 divided by the rate, cut to a whole number and then to 16 bits. 96 gives
// 12428; 18 gives 66287, which wraps to 751. The rate counts as signed, so 0x8000 is -32768 and
// gives -36, sent as 65500. A rate of 0 cannot be divided by and has a value of its own.
TEST_F(SongControlTest, ClockRatesBecomeTheTimersDivisor) {
    struct Case {
        uint16_t ticksPerSecond;
        uint16_t divisor;
    };
    const Case cases[] = {{96, 12428}, {19, 62798}, {18, 751}, {0x8000, 65500}, {32767, 36}, {1, 13532},
                          {0xFFFF, static_cast<uint16_t>(-1193180 & 0xFFFF)}, {0, core::kDivisorForClockRateZero}};
    for (const Case c : cases) {
        // A new machine and recorder for each rate, so that the count of two commands below starts
        // from nothing.
        pc::Machine fresh;
        testing_support::EventRecorder events;
        fresh.addObserver(&events);
        useBlock(blockWithSongHeader(40, 64, c.ticksPerSecond, 1));
        fresh.load(app::playerProgram());
        fresh.runRoutine([] {
            core::initConsole();
            core::initMusicDriverState();
            core::findMusicDriver();
            core::loadSong(hw::farAddressOf(&core::presentationBlock[core::kMusicAreaOffset]));
        });
        const auto commands = events.interrupts(0x80);
        ASSERT_EQ(commands.size(), 2u);
        // Loading a song sends the instruments first (command 2) and the clock's divisor second
        // (command 4), with the divisor in AX.
        EXPECT_EQ(commands[1].registers.bx, 4);
        EXPECT_EQ(commands[1].registers.ax, c.divisor) << c.ticksPerSecond << " ticks a second";
    }
}

TEST_F(SongControlTest, BlockOffsetsWrapWithinTheSegment) {
    // A song near the end of a segment of emulated memory: its header and
    // its blocks' offsets wrap to the start of the segment.
    const hw::FarAddress song{0x5000, 0xFFF0};
    // Bytes 6 and 8 begin the offsets of the instruments (0x30) and the music (0x40), counted from
    // the song's first byte; byte 12 begins the rate, 96.
    const uint8_t header[40] = {'C', 'T', 'M', 'F', 1, 1, 0x30, 0, 0x40, 0, 48, 0, 96, 0};
    for (uint16_t i = 0; i < sizeof header; ++i) {
        machine.memory().write8(pc::linearAddress(hw::offsetBy(song, i)), header[i]);
    }
    // The instrument count's low byte; it too lies past the wrap, at 0xFFF0 + 36 = 0x0014. Its
    // high byte is already 0 from the header.
    machine.memory().write8(pc::linearAddress(hw::offsetBy(song, 36)), 7);
    uint16_t instruments = 0;
    uint16_t music = 0;
    uint16_t count = 0;
    runRoutine([&] {
        core::initConsole();
        core::initMusicDriverState();
        core::findMusicDriver();
        core::loadSong(song);
        instruments = core::musicDriver.instrumentBlockOffset;
        music = core::musicDriver.musicBlockOffset;
        count = core::musicDriver.instrumentCount;
    });
    // 0xFFF0 + 0x30 is 0x10020, and 16 bits keep 0x0020; the music's offset becomes 0x0030 the
    // same way. The segment stays 0x5000.
    EXPECT_EQ(instruments, 0x0020);
    EXPECT_EQ(music, 0x0030);
    EXPECT_EQ(count, 7);
    const auto commands = driverCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].registers.dx, 0x5000);
    EXPECT_EQ(commands[0].registers.ax, 0x0020);
    EXPECT_EQ(commands[0].registers.cx, 7);
}

TEST_F(SongControlTest, ARunWithDriverAndSongSendsExactlySixCommandsInOrder) {
    useBlock(blockWithSongHeader(40, 64, 96, 1));
    const pc::RunResult result = runPresentation();
    EXPECT_EQ(result.exitCode, 0);
    const auto commands = driverCommands();
    ASSERT_EQ(commands.size(), 6u);
    // In order: reset, the status byte's address, instruments, clock divisor, play, stop.
    const uint16_t expected[] = {8, 1, 2, 4, 6, 7};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(commands[i].registers.bx, expected[i]) << "command " << i;
    }
    // The 5 ms pause after the reset.
    EXPECT_GE(commands[1].timeNs - commands[0].timeNs, 5'000'000u);
    // The status byte's address is the player's own, in its data segment.
    EXPECT_EQ(commands[1].registers.dx, pc::Machine::kProgramDataSegment);
    // Instruments and music in place in the block.
    const uint16_t area = pc::Machine::kBlockOffset + core::kMusicAreaOffset;
    // The offsets passed are the header's own added to where the music area lies in the player's
    // data segment, so the song is played where it is and not from a copy.
    EXPECT_EQ(commands[2].registers.ax, area + 40);
    EXPECT_EQ(commands[2].registers.cx, 1);
    EXPECT_EQ(commands[3].registers.ax, 12428);
    EXPECT_EQ(commands[4].registers.ax, area + 64);
    EXPECT_EQ(commands[4].registers.dx, pc::Machine::kProgramDataSegment);
    // The song starts at start-up, before the palette is saved (its read
    // index written to 0x3C7) and so before any effect or the prompt.
    const std::vector<RecordedEvent> ports = recorder.portEvents();
    const auto paletteSaved = std::find_if(ports.begin(), ports.end(), [](const RecordedEvent& e) {
        return e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x3C7;
    });
    ASSERT_NE(paletteSaved, ports.end());
    EXPECT_LT(commands[4].timeNs, paletteSaved->timeNs);
    EXPECT_LT(commands[4].timeNs, 10'000'000u) << "10 ms into the run at most";
    // The song stop comes after the closing message (its mode reset).
    const auto modes = recorder.interrupts(0x10);
    // Setting mode 0x13 marks the closing message.
    const auto reset = std::find_if(modes.begin(), modes.end(), [](const RecordedEvent& e) { return e.registers.ax == 0x0013; });
    ASSERT_NE(reset, modes.end());
    EXPECT_GT(commands[5].timeNs, reset->timeNs);
}

TEST_F(SongControlTest, NoCommandWithoutADriverOrWithoutASong) {
    {
        Block block = blockWithSongHeader(40, 64, 96, 1);
        // Only the first letter of "CTMF" changes. The driver is still there, so the lack of a
        // song alone has to hold back every command, the reset included.
        block[core::kMusicAreaOffset] = 'M';
        useBlock(block);
        runPresentation();
        EXPECT_TRUE(driverCommands().empty()) << "a music area not starting with 0x43";
    }
    {
        pc::MachineConfig config;
        config.musicDriverInterrupt = -1;
        pc::Machine withoutDriver(config);
        testing_support::EventRecorder events;
        withoutDriver.addObserver(&events);
        // The scan code of Enter, sent 100 ms after the keyboard is first read; without it the
        // wait for a key would not end.
        const uint8_t enter[] = {0x1C};
        withoutDriver.keyboard().scheduleBytesAfterFirstRead(100'000'000, enter);
        useBlock(blockWithSongHeader(40, 64, 96, 1));
        EXPECT_EQ(withoutDriver.run(app::playerProgram()).exitCode, 0);
        for (uint8_t number = 0x80; number <= 0x8F; ++number) {
            EXPECT_TRUE(events.interrupts(number).empty()) << "no driver, yet a command on " << int(number);
        }
    }
}

TEST_F(SongControlTest, ASongFirstByteAloneDecides) {
    // 0x43 and garbage after it still counts as a song: its bytes are
    // handed over as the header says.
    Block block = builtInBlock();
    std::memset(&block[core::kMusicAreaOffset], 0xAB, 64);
    // Set after the fill, which would otherwise overwrite it.
    block[core::kMusicAreaOffset] = 0x43;
    useBlock(block);
    EXPECT_EQ(runPresentation().exitCode, 0);
    const auto commands = driverCommands();
    ASSERT_EQ(commands.size(), 6u);
    // The instrument count is read from the filler, two bytes of 0xAB, and passed on without a
    // limit.
    EXPECT_EQ(commands[2].registers.cx, 0xABAB);
}

}  // namespace
