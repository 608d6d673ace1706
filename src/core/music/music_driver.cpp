/*
 * Plays a song by finding a resident driver behind a range of interrupts and sending it commands
 * in registers. The expected order is initMusicDriverState, findMusicDriver, resetMusicDriver,
 * loadSong and startSong, with stopSong at the end. Everything they share sits in musicDriver: the
 * scan leaves the interrupt number there, loadSong the song's addresses, and each command passes
 * through the one register set.
 */
#include "core/music/music_driver.h"

#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/short_string.h"
#include "core/state.h"
#include "formats/cmf_header.h"

namespace core {

TEXTSHOW_STATE MusicDriverState musicDriver;
TEXTSHOW_PRIVATE_STATE uint8_t songStarted;

constexpr ShortString driverSignature = makeShortString(formats::driver::kSignature);

namespace {

constexpr uint8_t kFirstDriverInterrupt = formats::driver::kFirstInterrupt;
constexpr uint8_t kLastDriverInterrupt = formats::driver::kLastInterrupt;
// Where a driver's handler carries its signature.
constexpr uint16_t kSignatureOffsets[] = {formats::driver::kSignatureOffset, formats::driver::kOtherSignatureOffset};
constexpr uint16_t kResetPauseMs = 5;

// Compares byte by byte and stops at the first difference.
bool signatureAt(hw::FarAddress address) {
    for (uint8_t i = 0; i < driverSignature.length; ++i) {
        if (hw::readFar(hw::offsetBy(address, i)) != driverSignature.chars[i]) {
            return false;
        }
    }
    return true;
}

// A header word of the song, low byte first, at its 16-bit offset.
uint16_t songWord(uint16_t headerOffset) {
    // Reads through songSegment and songOffset, so loadSong must set these before asking for a
    // header word. The sum wraps within the segment.
    const hw::FarAddress at{musicDriver.songSegment, static_cast<uint16_t>(musicDriver.songOffset + headerOffset)};
    const uint8_t low = hw::readFar(at);
    const uint8_t high = hw::readFar(hw::offsetBy(at, 1));
    return static_cast<uint16_t>(low | (high << 8));
}

}  // namespace

void initMusicDriverState() {
    musicDriver.statusAddress = hw::farAddressOf(&musicDriver.musicStatus);
    // Gives commands a defined interrupt number until a scan finds a driver.
    musicDriver.driverInterrupt = kFirstDriverInterrupt;
}

// Tries both signature offsets for every number and does not stop at a match, so the highest
// matching number wins. With no match, driverInterrupt keeps its earlier value. handlerAddress is
// a working value of the scan and ends as the last vector read.
bool findMusicDriver() {
    bool found = false;
    for (uint16_t number = kFirstDriverInterrupt; number <= kLastDriverInterrupt; ++number) {
        musicDriver.handlerAddress = getInterruptVector(static_cast<uint8_t>(number));
        for (const uint16_t offset : kSignatureOffsets) {
            if (signatureAt(hw::offsetBy(musicDriver.handlerAddress, offset))) {
                found = true;
                musicDriver.driverInterrupt = static_cast<uint8_t>(number);
            }
        }
    }
    return found;
}

// The reset goes out first and is given 5 ms before the next command. The status address then
// travels as segment in DX and offset in AX, so initMusicDriverState must have filled it in.
void resetMusicDriver() {
    sendDriverCommand(DriverCommand::ResetDriver);
    delay(kResetPauseMs);
    musicDriver.driverRegisters.dx = musicDriver.statusAddress.segment;
    musicDriver.driverRegisters.ax = musicDriver.statusAddress.offset;
    sendDriverCommand(DriverCommand::SetStatusAddress);
}

void loadSong(hw::FarAddress song) {
    musicDriver.songSegment = song.segment;
    musicDriver.songOffset = song.offset;
    // Header offsets count from the start of the song, while the driver needs offsets in the
    // segment: a song at 0x0200 with 0x0028 in its header gives 0x0228.
    musicDriver.instrumentBlockOffset = static_cast<uint16_t>(musicDriver.songOffset + songWord(formats::cmf::kInstrumentOffsetAt));
    musicDriver.musicBlockOffset = static_cast<uint16_t>(musicDriver.songOffset + songWord(formats::cmf::kMusicOffsetAt));
    musicDriver.instrumentCount = songWord(formats::cmf::kInstrumentCountAt);
    // The clock rate is a signed word; the quotient's low 16 bits are sent.
    // A rate of 0 has no quotient: the driver's default rate stands in.
    const auto ticksPerSecond = static_cast<int16_t>(songWord(formats::cmf::kTicksPerSecondAt));
    musicDriver.clockDivisor = ticksPerSecond == 0 ? kDivisorForClockRateZero
                                                   : static_cast<uint16_t>(kTimerInputHz / ticksPerSecond);
    // Instruments and clock rate are both sent here, so startSong has only the music's address to
    // pass.
    sendInstrumentTable();
    sendClockDivisor();
}

void sendInstrumentTable() {
    musicDriver.driverRegisters.cx = musicDriver.instrumentCount;
    musicDriver.driverRegisters.dx = musicDriver.songSegment;
    musicDriver.driverRegisters.ax = musicDriver.instrumentBlockOffset;
    sendDriverCommand(DriverCommand::SetInstrumentTable);
}

// Sets only AX; the other registers still hold what the previous command's reply left.
void sendClockDivisor() {
    musicDriver.driverRegisters.ax = musicDriver.clockDivisor;
    sendDriverCommand(DriverCommand::SetClockRate);
}

// Relies on the segment and musicBlockOffset that loadSong worked out.
void startSong() {
    musicDriver.driverRegisters.dx = musicDriver.songSegment;
    musicDriver.driverRegisters.ax = musicDriver.musicBlockOffset;
    sendDriverCommand(DriverCommand::PlayMusic);
    songStarted = 1;
}

// Leaves songStarted at 1, so that flag tells that a song was started, not that it is still
// playing.
void stopSong() { sendDriverCommand(DriverCommand::StopMusic); }

// BX selects the function, so callers fill in only the other registers. The reply overwrites the
// whole set, and arguments must therefore be loaded anew before each command.
void sendDriverCommand(DriverCommand command) {
    musicDriver.driverRegisters.bx = static_cast<uint16_t>(command);
    callInterrupt(musicDriver.driverInterrupt, musicDriver.driverRegisters);
}

}  // namespace core
