/*
 * Packs a parsed score into the bytes of a CMF song. Instruments become register bytes through
 * small packing helpers, while the rhythm switch, programs and notes are flattened into one list
 * of timed events. That list is sorted by tick and rank before it goes to the music writer,
 * because a note's off may fall after the start of later notes. Field values are packed unmasked,
 * so the ranges stated in score.h have to hold already.
 */
#include "build_tools/song_score/score_cmf.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "fmdriver/opl_registers.h"

namespace build_tools {

namespace {

constexpr uint8_t kRhythmModeController = 0x67;
constexpr uint8_t kNoteOnStatus = 0x90;
constexpr uint8_t kControllerStatus = 0xB0;
constexpr uint8_t kProgramChangeStatus = 0xC0;

// The multiplier fills the low four bits under the flags: tremolo, sustaining and multiplier 2
// give 0x80 | 0x20 | 2 = 0xA2. A multiplier above 15 would spill into the flags.
uint8_t characteristicByte(const OperatorSettings& settings) {
    return static_cast<uint8_t>((settings.tremolo ? 0x80 : 0) | (settings.vibrato ? 0x40 : 0) |
                                (settings.sustaining ? 0x20 : 0) | (settings.keyScaleRate ? 0x10 : 0) |
                                settings.multiplier);
}

uint8_t levelByte(const OperatorSettings& settings) {
    // Key scale level 1 with total level 20 gives 0x40 | 0x14 = 0x54.
    return static_cast<uint8_t>(settings.keyScaleLevel << 6 | settings.totalLevel);
}

uint8_t attackDecayByte(const OperatorSettings& settings) {
    return static_cast<uint8_t>(settings.attackRate << 4 | settings.decayRate);
}

uint8_t sustainReleaseByte(const OperatorSettings& settings) {
    return static_cast<uint8_t>(settings.sustainLevel << 4 | settings.releaseRate);
}

// One event of the music block. At one tick, events go in the order of
// `rank`: the rhythm mode switch, program changes, note offs, note ons.
struct MusicEvent {
    uint32_t tick = 0;
    uint8_t rank = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    // Empty for a program change, which carries a single data byte.
    std::optional<uint8_t> data2;
};

}  // namespace

InstrumentRecord instrumentRecord(const Instrument& instrument) {
    const OperatorSettings& modulator = instrument.modulator;
    const OperatorSettings& carrier = instrument.carrier;
    InstrumentRecord record{};
    record[opl::kModulatorCharacteristic] = characteristicByte(modulator);
    record[opl::kCarrierCharacteristic] = characteristicByte(carrier);
    record[opl::kModulatorLevel] = levelByte(modulator);
    record[opl::kCarrierLevel] = levelByte(carrier);
    record[opl::kModulatorAttackDecay] = attackDecayByte(modulator);
    record[opl::kCarrierAttackDecay] = attackDecayByte(carrier);
    record[opl::kModulatorSustainRelease] = sustainReleaseByte(modulator);
    record[opl::kCarrierSustainRelease] = sustainReleaseByte(carrier);
    record[opl::kModulatorWaveform] = static_cast<uint8_t>(modulator.waveform);
    record[opl::kCarrierWaveform] = static_cast<uint8_t>(carrier.waveform);
    // Feedback sits above the connection bit: feedback 5 with Additive gives 5 << 1 | 1 = 0x0B.
    record[opl::kFeedbackConnectionByte] =
        static_cast<uint8_t>(instrument.feedback << 1 | static_cast<uint8_t>(instrument.connection));
    return record;
}

std::vector<uint8_t> buildCmf(const Score& score) {
    asset_io::CmfWriter writer;
    writer.addString(asset_io::CmfString::Title, score.title);
    writer.addString(asset_io::CmfString::Composer, score.composer);
    writer.addString(asset_io::CmfString::Remarks, score.remarks);
    for (const Instrument& instrument : score.instruments) {
        writer.addInstrument(instrumentRecord(instrument));
    }

    std::vector<MusicEvent> events;
    if (score.rhythmMode == RhythmMode::On) {
        events.push_back({0, 0, kControllerStatus, kRhythmModeController, uint8_t{1}});
    }
    for (size_t channel = 0; channel < kMidiChannels; ++channel) {
        if (score.channelPrograms[channel]) {
            events.push_back({0, 1, static_cast<uint8_t>(kProgramChangeStatus | channel),
                              *score.channelPrograms[channel], std::nullopt});
        }
    }
    for (const ScoreNote& note : score.notes) {
        const auto status = static_cast<uint8_t>(kNoteOnStatus | note.channel);
        // A note on with velocity 0 is MIDI's note off. The end tick must lie after the start: at
        // equal ticks rank 2 would put the off before its own on, and nothing would end the note.
        events.push_back({note.endTick, 2, status, note.key, uint8_t{0}});
        events.push_back({note.startTick, 3, status, note.key, note.velocity});
    }
    // A key that ends at tick 96 and is struck again there sorts as (96, 2) then (96, 3), so the
    // old note is released first; the other way round, the off would cut the new note.
    std::ranges::stable_sort(events, [](const MusicEvent& a, const MusicEvent& b) {
        return std::tie(a.tick, a.rank, a.status, a.data1) < std::tie(b.tick, b.rank, b.status, b.data1);
    });

    asset_io::CmfMusicWriter& music = writer.startMusic();
    for (const MusicEvent& event : events) {
        music.event(event.tick, event.status, event.data1, event.data2);
    }
    // Ends the track at the form's length rather than at the last note off, which keeps a closing
    // rest.
    music.endOfTrack(score.lengthTicks);

    std::array<bool, kMidiChannels> channelsInUse{};
    for (size_t channel = 0; channel < kMidiChannels; ++channel) {
        channelsInUse[channel] = score.channelPrograms[channel].has_value();
    }
    return writer.finish({.ticksPerQuarter = score.ticksPerQuarter,
                          .ticksPerSecond = kCmfClockTicksPerSecond,
                          .basicTempo = score.tempoBpm},
                         channelsInUse);
}

}  // namespace build_tools
