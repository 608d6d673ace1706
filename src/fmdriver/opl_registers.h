#pragma once

// The OPL2 (YM3812) registers the music driver writes, and the layout of the
// 16-byte instrument record that CMF songs, SBI files and IBK banks share,
// whose first 11 bytes go to these registers. Register bases from the
// YM3812 application manual; each is one of the register groups an
// emulator decodes on its own (Nuked-OPL3's OPL3_SlotWrite20 ...
// OPL3_SlotWriteE0, OPL3_ChannelWriteA0, OPL3_ChannelWriteB0,
// OPL3_ChannelWriteC0).
//
// Written like the sequencer: the C headers only, so the DOS driver can
// share it.

#include <stdint.h>

namespace opl {

constexpr uint8_t kTestAndWaveformSelect = 0x01;  // bit 5: waveform select enabled
constexpr uint8_t kCsmAndNoteSelect = 0x08;       // composite sine mode, keyboard split

// Per operator slot: base + the slot's offset.
constexpr uint8_t kCharacteristic = 0x20;  // AM, vibrato, sustain, key scale rate, multiplier
constexpr uint8_t kLevel = 0x40;           // key scale level (bits 6-7), total level (0-5)
constexpr uint8_t kAttackDecay = 0x60;
constexpr uint8_t kSustainRelease = 0x80;
constexpr uint8_t kWaveform = 0xE0;

// Per channel (voice 0-8): base + the voice.
constexpr uint8_t kFrequencyLow = 0xA0;
constexpr uint8_t kKeyBlockFrequencyHigh = 0xB0;  // bit 5 key on, bits 2-4 block, 0-1 F-number 8-9
constexpr uint8_t kFeedbackConnection = 0xC0;

// One for the chip: AM and vibrato depth (bits 7-6), rhythm mode (5), the
// five drums' keys (4-0).
constexpr uint8_t kRhythm = 0xBD;

// The instrument record's bytes, in register order.
enum InstrumentByte : uint8_t {
    kModulatorCharacteristic = 0,
    kCarrierCharacteristic = 1,
    kModulatorLevel = 2,
    kCarrierLevel = 3,
    kModulatorAttackDecay = 4,
    kCarrierAttackDecay = 5,
    kModulatorSustainRelease = 6,
    kCarrierSustainRelease = 7,
    kModulatorWaveform = 8,
    kCarrierWaveform = 9,
    kFeedbackConnectionByte = 10,
};

}  // namespace opl
