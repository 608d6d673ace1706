#pragma once

// Finding the resident FM music driver among the interrupts 0x80-0x8F, and
// starting and stopping the block's song through it. The song is handed over
// in place: the driver reads the instruments and the music from the block.

#include <stdint.h>

#include "core/hw/far_address.h"
#include "core/hw/register_set.h"
#include "core/types.h"
#include "formats/music_driver_interface.h"

namespace core {

// The driver's functions, of which the player sends SetStatusAddress,
// SetInstrumentTable, SetClockRate, PlayMusic, StopMusic and ResetDriver.
using DriverCommand = formats::driver::DriverFunction;

struct MusicDriverState {
    // The one register set of every driver command; never cleared between
    // commands, so each command finds what the previous reply left.
    hw::RegisterSet driverRegisters;
    hw::FarAddress handlerAddress;
    uint16_t songSegment;
    uint16_t songOffset;
    uint16_t musicBlockOffset;
    uint16_t instrumentBlockOffset;
    uint16_t instrumentCount;
    uint16_t clockDivisor;
    hw::FarAddress statusAddress;
    // The driver may write it at any time; the player reads it only to
    // start a looping song again (core/player/song_loop.h).
    uint8_t musicStatus;
    uint8_t driverInterrupt;
};

extern MusicDriverState musicDriver;
// Whether the song was handed to the driver and started (kept out of the
// data segment the driver sees).
extern uint8_t songStarted;
extern const ShortString driverSignature;

// The timer's input clock, of which the driver's clock is a division.
// Signed, as the player divides it by the song's signed clock rate.
constexpr int32_t kTimerInputHz = static_cast<int32_t>(formats::driver::kTimerInputHz);
// The divisor sent for a song whose clock rate is 0 ticks a second: the
// driver's own default rate (about 64 Hz), as if no rate had been given.
constexpr uint16_t kDivisorForClockRateZero = formats::driver::kDefaultClockPeriod;

void initMusicDriverState();
bool findMusicDriver();
void resetMusicDriver();
void loadSong(hw::FarAddress song);
void sendInstrumentTable();
void sendClockDivisor();
void startSong();
void stopSong();
void sendDriverCommand(DriverCommand command);

}  // namespace core
