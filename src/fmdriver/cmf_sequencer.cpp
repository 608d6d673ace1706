#include "fmdriver/cmf_sequencer.h"

#include "fmdriver/cmf_events.h"
#include "fmdriver/opl_registers.h"
#include "formats/music_driver_interface.h"

namespace cmf {

using formats::driver::effectivePeriod;
using formats::driver::kDefaultClockPeriod;
using formats::driver::kTimerInputHz;

namespace {

// Operator offsets of the nine voices; a voice's carrier is 3 above.
constexpr uint8_t kModulatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr uint8_t carrierOffset(uint8_t voice) { return static_cast<uint8_t>(kModulatorOffset[voice] + 3); }

// The instrument every voice holds after a reset.
constexpr uint8_t kDefaultInstrument[16] = {0x01, 0x11, 0x4F, 0x00, 0xF1, 0xF2, 0x53, 0x74,
                                            0x00, 0x00, 0x08, 0, 0, 0, 0, 0};

// While resetting its voices the genuine driver writes each voice's
// feedback/connection byte to one of these registers instead of 0xC0 + voice;
// kept so the reset's writes match it.
constexpr uint8_t kResetFeedbackRegister[9] = {0x00, 0x02, 0x04, 0x0B, 0x0D, 0x0F, 0x16, 0x18, 0x1A};

// Rhythm section, for MIDI channels 12-16: the operator each drum plays
// through, the voice whose frequency it takes, its bit in register 0xBD.
// The bass drum uses both operators of voice 6.
enum Drum : uint8_t { BassDrum, Snare, Tom, Cymbal, HiHat };
constexpr uint8_t kDrumOperator[5] = {0x13, 0x14, 0x12, 0x15, 0x11};
constexpr uint8_t kDrumVoice[5] = {6, 7, 8, 8, 7};
constexpr uint8_t kDrumBit[5] = {0x10, 0x08, 0x04, 0x02, 0x01};
constexpr uint8_t kFirstDrumChannel = 11;

constexpr uint8_t kRhythmOn = 0xE0;   // AM and vibrato depth, rhythm enable
constexpr uint8_t kRhythmOff = 0xC0;  // AM and vibrato depth

// The genuine driver's pitch table: F-numbers for the twelve semitones of a
// block in 64 steps each, from A = 440 Hz with the F-number counted against
// a 50,000 Hz sample clock (F = Hz * 2^(20 - block) / 50,000), rounded: C is
// 440 * 2^16 / 50,000 * 2^(-9/12) = 342.916 and step i is C * 2^(i / 768).
// That gives 343, 363, 385, ... 647 for the semitones, as the genuine
// driver's logs write them; its log of a song that transposes its notes
// (fixtures FUNKY.CMF) shows the steps between: 346, 349, 352 above 343, 628
// above 611. A B is never 686: a C is 343 in the block above.
struct FrequencyTable {
    uint16_t values[768] = {};
};
constexpr FrequencyTable makeFrequencyTable() {
    FrequencyTable table;
    double value = 440.0 * 65536.0 / 50000.0 * 0.59460355750136051;  // 2^(-9/12)
    for (int step = 0; step < 768; ++step) {
        table.values[step] = static_cast<uint16_t>(value + 0.5);
        value *= 1.0009029427989777;  // 2^(1/768)
    }
    return table;
}
constexpr FrequencyTable kFrequencies = makeFrequencyTable();
static_assert(kFrequencies.values[0] == 343 && kFrequencies.values[64] == 363 && kFrequencies.values[704] == 647 &&
              kFrequencies.values[9] == 346 && kFrequencies.values[671] == 628);
constexpr int32_t kStepsPerSemitone = 64;
constexpr int32_t kStepsPerBlock = 12 * kStepsPerSemitone;

// A transpose controller's value is 1/256 semitones (0x68 up, 0x69 down, each
// value replacing the channel's last); the table has 1/64 semitones, so the
// value is divided by 4, rounding down: 12 below is 3 steps, 50 below 13.
constexpr int32_t stepsOfTranspose(int16_t fraction) {
    return fraction >= 0 ? fraction / 4 : -((-fraction + 3) / 4);
}
static_assert(stepsOfTranspose(38) == 9 && stepsOfTranspose(-12) == -3 && stepsOfTranspose(-50) == -13);

// Carrier (or single drum operator) level for a velocity, from the
// instrument's level byte: the attenuation shrinks with the velocity, the key
// scaling bits stay.
constexpr uint8_t levelForVelocity(uint8_t levelByte, uint8_t velocity) {
    const unsigned volume = ((63u - (levelByte & 0x3Fu)) * (velocity | 0x80u)) >> 8;
    return static_cast<uint8_t>((0x3Fu - volume) | (levelByte & 0xC0u));
}

}  // namespace

// --- Memory and status ---

// The song's bytes for the event reader: the segment wraps, so they never
// run out.
cmf::ByteSource CmfSequencer::musicSource() {
    ByteSource source;
    source.context = this;
    source.readByte = [](void* context, uint8_t& value) {
        auto& sequencer = *static_cast<CmfSequencer*>(context);
        value = sequencer.ports_.readByte(sequencer.ports_.context, sequencer.position_);
        sequencer.position_.offset = static_cast<uint16_t>(sequencer.position_.offset + 1);
        return true;
    };
    source.skip = [](void* context, uint32_t count) {
        auto& sequencer = *static_cast<CmfSequencer*>(context);
        sequencer.position_.offset = static_cast<uint16_t>(sequencer.position_.offset + count);
        return true;
    };
    return source;
}

uint32_t CmfSequencer::readDeltaTime() {
    ByteSource source = musicSource();
    uint32_t delta = 0;
    readDelta(source, delta);
    return delta;
}

void CmfSequencer::writeOpl(uint8_t reg, uint8_t value) {
    ports_.writeOpl(ports_.context, reg, value);
    if (writesThisTick_ < 0xFFFF) {
        ++writesThisTick_;
    }
    --writeBudget_;
}

void CmfSequencer::writeRegister(uint8_t base, uint8_t slotOrVoice, uint8_t value) {
    writeOpl(static_cast<uint8_t>(base + slotOrVoice), value);
}

void CmfSequencer::setClockPeriod(uint16_t period) {
    const uint32_t perTick = kWriteBudgetPerSecond * effectivePeriod(period) / kTimerInputHz;
    budgetPerTick_ = perTick == 0 ? 1 : static_cast<int32_t>(perTick);
}

void CmfSequencer::setStatus(uint8_t status) {
    if (ports_.statusChanged != nullptr) {
        ports_.statusChanged(ports_.context, status);
    }
}

uint8_t CmfSequencer::instrumentByte(uint16_t instrument, uint8_t index) {
    if (instrument == kNoInstrument) {
        return kDefaultInstrument[index];
    }
    const SongAddress address{instrumentTable_.segment,
                              static_cast<uint16_t>(instrumentTable_.offset + instrument * 16u + index)};
    return ports_.readByte(ports_.context, address);
}

// A program selects a record of the table, modulo the table's size.
uint16_t CmfSequencer::channelInstrument(uint8_t channel) const {
    if (instrumentCount_ == 0) {
        return kNoInstrument;
    }
    return static_cast<uint16_t>(channelProgram_[channel] % instrumentCount_);
}

// --- Driver functions ---

void CmfSequencer::reset() {
    playing_ = false;
    paused_ = false;
    busiestTickWrites_ = 0;
    ticksCutByWrites_ = 0;
    ticksCutByEvents_ = 0;
    setClockPeriod(kDefaultClockPeriod);
    instrumentTable_ = {};
    instrumentCount_ = 0;
    transposeSemitones_ = 0;
    for (int16_t& fraction : channelTranspose_) {
        fraction = 0;
    }
    rhythmMode_ = false;
    for (uint8_t& program : channelProgram_) {
        program = 0;
    }
    writeOpl(opl::kTestAndWaveformSelect, 0x20);  // waveform select on
    writeOpl(opl::kCsmAndNoteSelect, 0x00);
    resetVoices();
}

void CmfSequencer::setInstrumentTable(SongAddress table, uint16_t count) {
    instrumentTable_ = table;
    instrumentCount_ = count;
    resetVoices();
}

uint16_t CmfSequencer::play(SongAddress music) {
    if (playing_) {
        return kReplyAlreadyPlaying;
    }
    position_ = music;
    runningStatus_ = 0;
    writeBudget_ = kWriteBurst;
    waitTicks_ = readDeltaTime() + 1;
    playing_ = true;
    paused_ = false;
    setStatus(0xFF);
    return kReplyDone;
}

uint16_t CmfSequencer::stop() {
    if (!playing_) {
        return kReplyNotPlaying;
    }
    endSong();
    return kReplyDone;
}

uint16_t CmfSequencer::pause() {
    if (!playing_ || paused_) {
        return kReplyNotPlaying;
    }
    paused_ = true;
    return kReplyDone;
}

uint16_t CmfSequencer::resume() {
    if (!playing_ || !paused_) {
        return kReplyNotPaused;
    }
    paused_ = false;
    return kReplyDone;
}

void CmfSequencer::tick() {
    if (!playing_ || paused_) {
        return;
    }
    // Every tick tops the budget up, one with no event due too.
    writeBudget_ += budgetPerTick_;
    writeBudget_ = writeBudget_ > kWriteBurst ? kWriteBurst : writeBudget_;
    if (waitTicks_ > 1) {
        --waitTicks_;
        return;
    }
    writesThisTick_ = 0;
    const auto noteBusiest = [this] {
        busiestTickWrites_ = writesThisTick_ > busiestTickWrites_ ? writesThisTick_ : busiestTickWrites_;
    };
    for (uint16_t events = 0; events < kMaxEventsPerTick && writeBudget_ > 0; ++events) {
        if (!processEvent()) {
            endSong();
            noteBusiest();
            return;
        }
        const uint32_t delta = readDeltaTime();
        if (delta != 0) {
            waitTicks_ = delta;
            noteBusiest();
            return;
        }
    }
    // The rest of this tick's events wait for the next.
    waitTicks_ = 1;
    if (writeBudget_ > 0) {
        ++ticksCutByEvents_;
    } else {
        ++ticksCutByWrites_;
    }
    noteBusiest();
}

void CmfSequencer::passIdleTicks() {
    if (!playing_ || paused_ || waitTicks_ <= 1) {
        return;
    }
    // Each idle tick tops the budget up, as tick() would have.
    const uint32_t idle = waitTicks_ - 1;
    const int32_t missing = kWriteBurst - writeBudget_;
    if (missing <= 0 || idle > static_cast<uint32_t>(missing / budgetPerTick_)) {
        writeBudget_ = kWriteBurst;
    } else {
        writeBudget_ += static_cast<int32_t>(idle) * budgetPerTick_;
    }
    waitTicks_ = 1;
}

// Every voice silenced and given the default instrument, as the genuine
// driver writes it. A note still sounding is keyed off first (the genuine
// driver leaves it on, with nothing tracking it any more).
void CmfSequencer::resetVoices() {
    // All nine: rhythm mode may just have been switched on over notes that
    // voices 6-8 still hold.
    for (uint8_t voice = 0; voice < kVoiceCount; ++voice) {
        if (voices_[voice].sounding) {
            keyOff(voice);
        }
    }
    writeOpl(opl::kRhythm, kRhythmOff);
    for (uint8_t voice = 0; voice < kVoiceCount; ++voice) {
        writeOpl(opl::kRhythm, kRhythmOff);
        writeOpl(opl::kCsmAndNoteSelect, 0x00);
        const uint8_t modulator = kModulatorOffset[voice];
        const uint8_t carrier = carrierOffset(voice);
        writeRegister(opl::kCharacteristic, modulator, kDefaultInstrument[opl::kModulatorCharacteristic]);
        writeRegister(opl::kCharacteristic, carrier, kDefaultInstrument[opl::kCarrierCharacteristic]);
        writeRegister(opl::kLevel, modulator, kDefaultInstrument[opl::kModulatorLevel]);
        writeRegister(opl::kLevel, carrier, kDefaultInstrument[opl::kCarrierLevel]);
        writeRegister(opl::kAttackDecay, modulator, kDefaultInstrument[opl::kModulatorAttackDecay]);
        writeRegister(opl::kAttackDecay, carrier, kDefaultInstrument[opl::kCarrierAttackDecay]);
        writeRegister(opl::kSustainRelease, modulator, kDefaultInstrument[opl::kModulatorSustainRelease]);
        writeRegister(opl::kSustainRelease, carrier, kDefaultInstrument[opl::kCarrierSustainRelease]);
        writeRegister(opl::kWaveform, modulator, kDefaultInstrument[opl::kModulatorWaveform]);
        writeRegister(opl::kWaveform, carrier, kDefaultInstrument[opl::kCarrierWaveform]);
        writeOpl(kResetFeedbackRegister[voice], kDefaultInstrument[opl::kFeedbackConnectionByte]);
        voices_[voice] = Voice{};
    }
    rhythmRegister_ = rhythmMode_ ? kRhythmOn : kRhythmOff;
}

// End of the song (its end of track, event 0xFC, or a stop): the genuine
// driver's closing writes (0x83 once a melodic voice, then 0xBD with its
// drums off), then every voice keyed off (B0-B8 as last written, the key-on
// bit clear). The key-offs are ours, not the genuine driver's: it stops at
// its closing writes and keys nothing off (in its logs of the fixture songs
// every note has ended before the song does), so a note still held at the
// end would drone on, under DOS at the prompt after the player has exited.
// We keep them for the sound, at the song's natural end as at a stop:
// nothing sounds after the song (tests/fmdriver/driver_silence_test.cpp, and
// DOSBox's wave capture at the prompt after a stop in
// tests/dos/fmdriver/dos_silence_test.cpp). The fidelity test checks these nine
// writes and then leaves them out of its comparison with the genuine logs.
// Then the status byte goes to 0.
void CmfSequencer::endSong() {
    playing_ = false;
    paused_ = false;
    for (uint8_t voice = 0; voice < melodicVoiceCount(); ++voice) {
        writeOpl(0x83, 0x13);
    }
    rhythmRegister_ = rhythmMode_ ? kRhythmOn : kRhythmOff;
    writeOpl(opl::kRhythm, rhythmRegister_);
    for (uint8_t voice = 0; voice < kVoiceCount; ++voice) {
        writeRegister(opl::kKeyBlockFrequencyHigh, voice, voices_[voice].blockAndFrequencyHigh);
        voices_[voice].sounding = false;
    }
    setStatus(0);
}

// --- Events ---

bool CmfSequencer::processEvent() {
    ByteSource source = musicSource();
    Event event;
    readEvent(source, runningStatus_, event);
    switch (event.kind) {
    case EventKind::NoteOff: noteOff(event.channel, event.key); return true;
    case EventKind::NoteOn: noteOn(event.channel, event.key, event.value); return true;
    case EventKind::ControlChange: controlChange(event.channel, event.key, event.value); return true;
    case EventKind::ProgramChange: programChange(event.channel, event.key); return true;
    case EventKind::Ignored: return true;
    case EventKind::SongEnds: return false;
    }
    return true;
}

void CmfSequencer::controlChange(uint8_t channel, uint8_t controller, uint8_t value) {
    switch (controller) {
    case kMarkerController: setStatus(value); break;
    case kRhythmModeController:
        rhythmMode_ = value != 0;
        resetVoices();
        writeOpl(opl::kRhythm, rhythmRegister_);
        break;
    case kTransposeUpController: transposeChannel(channel, static_cast<int16_t>(value)); break;
    case kTransposeDownController:
        transposeChannel(channel, static_cast<int16_t>(-static_cast<int16_t>(value)));
        break;
    default: break;
    }
}

// A program change lets go of the voices its channel holds and is not
// sounding: they become free voices that no channel holds, as after a
// reset. So the channel's next note takes a voice by the order
// allocateVoice gives any channel, not the one the channel played last,
// and whichever voice it takes is loaded with the instrument again, even
// when the program has come back to the number it had.
void CmfSequencer::programChange(uint8_t channel, uint8_t program) {
    channelProgram_[channel] = program;
    for (uint8_t voice = 0; voice < melodicVoiceCount(); ++voice) {
        Voice& state = voices_[voice];
        if (state.held && !state.sounding && state.channel == channel) {
            state.held = false;
        }
    }
    if (rhythmMode_ && channel >= kFirstDrumChannel) {
        loadDrumInstrument(static_cast<uint8_t>(channel - kFirstDrumChannel), channelInstrument(channel));
    }
}

void CmfSequencer::setPitch(uint8_t channel, uint8_t key, uint8_t& frequencyLow,
                            uint8_t& blockAndFrequencyHigh) const {
    int32_t note = static_cast<int32_t>(key) + transposeSemitones_;
    note = note < 0 ? 0 : (note > 127 ? 127 : note);
    // Notes 0-23 share block 0; block 7 is the highest.
    int32_t block = note / 12 - 1;
    block = block < 0 ? 0 : (block > 7 ? 7 : block);
    int32_t step = (note % 12) * kStepsPerSemitone + stepsOfTranspose(channelTranspose_[channel]);
    uint16_t frequency = 0;
    if (step >= 0) {
        frequency = kFrequencies.values[step];
    } else if (block > 0) {
        // Below C: the top of the block beneath (a C moved down is near 686).
        --block;
        step += kStepsPerBlock;
        frequency = kFrequencies.values[step];
    } else {
        // Block 0 has none beneath: the same step an octave up, halved.
        frequency = static_cast<uint16_t>((kFrequencies.values[step + kStepsPerBlock] + 1) / 2);
    }
    frequencyLow = static_cast<uint8_t>(frequency & 0xFF);
    blockAndFrequencyHigh = static_cast<uint8_t>((block << 2) | (frequency >> 8));
}

// A transpose controller moves the notes the channel holds at once: each
// of its sounding voices is written again, still keyed on.
void CmfSequencer::transposeChannel(uint8_t channel, int16_t fraction) {
    channelTranspose_[channel] = fraction;
    for (uint8_t voice = 0; voice < melodicVoiceCount(); ++voice) {
        Voice& state = voices_[voice];
        if (state.sounding && state.channel == channel) {
            setPitch(channel, state.key, state.frequencyLow, state.blockAndFrequencyHigh);
            writeRegister(opl::kFrequencyLow, voice, state.frequencyLow);
            writeRegister(opl::kKeyBlockFrequencyHigh, voice, static_cast<uint8_t>(state.blockAndFrequencyHigh | 0x20));
        }
    }
}

// The genuine driver's voice for a note, as its logs show it: the lowest
// free voice the note's channel holds; else the lowest voice no channel
// holds (none has played since a reset, or its channel's program change let
// it go: programChange); else the lowest free voice; else the one sounding
// longest, keyed off first.
// In the genuine driver's logs of the four fixture songs, 26 notes follow a
// program change on their channel, and each takes the voice this gives. They
// show where a voice let go ranks: with the voices no channel holds, ahead
// of the free voices that other channels hold. In 15.cmf at tick 896 channel
// 3 takes the voice it let go, 3, and not the lower free voice 2 that channel
// 2 holds; so too at 1920, and in FUNKY.CMF at 4608 and 5529. There the voice
// let go is the only one no channel holds, so keeping it the channel's would
// give the same voices; a log of another song, kept back from the fixtures,
// tells the two apart: with voices 0 and 1 sounding, channels 1 and 2 hold
// the free voices 3 and 4, each takes a program change and a note, and the
// genuine driver gives them voices 2 and 3, where keeping would give 3 and 4.
uint8_t CmfSequencer::allocateVoice(uint8_t channel) {
    const uint8_t count = melodicVoiceCount();
    for (uint8_t voice = 0; voice < count; ++voice) {
        if (!voices_[voice].sounding && voices_[voice].held && voices_[voice].channel == channel) {
            return voice;
        }
    }
    for (uint8_t voice = 0; voice < count; ++voice) {
        if (!voices_[voice].held) {
            return voice;
        }
    }
    for (uint8_t voice = 0; voice < count; ++voice) {
        if (!voices_[voice].sounding) {
            return voice;
        }
    }
    uint8_t oldest = 0;
    for (uint8_t voice = 1; voice < count; ++voice) {
        if (voices_[voice].startOrder < voices_[oldest].startOrder) {
            oldest = voice;
        }
    }
    keyOff(oldest);
    return oldest;
}

void CmfSequencer::keyOff(uint8_t voice) {
    Voice& state = voices_[voice];
    writeRegister(opl::kFrequencyLow, voice, state.frequencyLow);
    writeRegister(opl::kKeyBlockFrequencyHigh, voice, state.blockAndFrequencyHigh);
    state.sounding = false;
}

void CmfSequencer::loadInstrument(uint8_t voice, uint16_t instrument) {
    const uint8_t modulator = kModulatorOffset[voice];
    const uint8_t carrier = carrierOffset(voice);
    writeRegister(opl::kCharacteristic, modulator, instrumentByte(instrument, opl::kModulatorCharacteristic));
    writeRegister(opl::kCharacteristic, carrier, instrumentByte(instrument, opl::kCarrierCharacteristic));
    writeRegister(opl::kLevel, modulator, instrumentByte(instrument, opl::kModulatorLevel));
    writeRegister(opl::kAttackDecay, modulator, instrumentByte(instrument, opl::kModulatorAttackDecay));
    writeRegister(opl::kAttackDecay, carrier, instrumentByte(instrument, opl::kCarrierAttackDecay));
    writeRegister(opl::kSustainRelease, modulator, instrumentByte(instrument, opl::kModulatorSustainRelease));
    writeRegister(opl::kSustainRelease, carrier, instrumentByte(instrument, opl::kCarrierSustainRelease));
    writeRegister(opl::kWaveform, modulator, instrumentByte(instrument, opl::kModulatorWaveform));
    writeRegister(opl::kWaveform, carrier, instrumentByte(instrument, opl::kCarrierWaveform));
    writeRegister(opl::kFeedbackConnection, voice, instrumentByte(instrument, opl::kFeedbackConnectionByte));
    voices_[voice].instrument = instrument;
}

void CmfSequencer::noteOn(uint8_t channel, uint8_t key, uint8_t velocity) {
    if (rhythmMode_ && channel >= kFirstDrumChannel) {
        drumOn(static_cast<uint8_t>(channel - kFirstDrumChannel), channel, key, velocity);
        return;
    }
    const uint8_t voice = allocateVoice(channel);
    const uint16_t instrument = channelInstrument(channel);
    Voice& state = voices_[voice];
    // The instrument is loaded unless the channel still holds the voice with
    // the channel's record in it. The genuine driver loads it again whenever
    // the voice last played for another channel, even when it holds the same
    // record (15.cmf at tick 896: channel 1 on voice 1, after channel 0, both
    // at program 0), and after a program change on the channel, which let the
    // voice go (the kept-back log: a voice loaded again after its channel's
    // program went 2 -> 0 -> 2 with no note between).
    if (!state.held || state.channel != channel || state.instrument != instrument) {
        loadInstrument(voice, instrument);
    }
    const uint8_t level = levelForVelocity(instrumentByte(instrument, opl::kCarrierLevel), velocity);
    writeRegister(opl::kLevel, carrierOffset(voice), level);
    setPitch(channel, key, state.frequencyLow, state.blockAndFrequencyHigh);
    writeRegister(opl::kFrequencyLow, voice, state.frequencyLow);
    writeRegister(opl::kKeyBlockFrequencyHigh, voice, static_cast<uint8_t>(state.blockAndFrequencyHigh | 0x20));
    state.sounding = true;
    state.held = true;
    state.channel = channel;
    state.key = key;
    state.startOrder = ++noteCounter_;
}

void CmfSequencer::noteOff(uint8_t channel, uint8_t key) {
    if (rhythmMode_ && channel >= kFirstDrumChannel) {
        drumOff(static_cast<uint8_t>(channel - kFirstDrumChannel));
        return;
    }
    for (uint8_t voice = 0; voice < melodicVoiceCount(); ++voice) {
        if (voices_[voice].sounding && voices_[voice].channel == channel && voices_[voice].key == key) {
            keyOff(voice);
            return;
        }
    }
}

void CmfSequencer::loadDrumInstrument(uint8_t drum, uint16_t instrument) {
    if (drum == BassDrum) {
        loadInstrument(kDrumVoice[BassDrum], instrument);
        return;
    }
    // A single-operator drum takes the record's modulator settings.
    const uint8_t op = kDrumOperator[drum];
    writeRegister(opl::kCharacteristic, op, instrumentByte(instrument, opl::kModulatorCharacteristic));
    writeRegister(opl::kAttackDecay, op, instrumentByte(instrument, opl::kModulatorAttackDecay));
    writeRegister(opl::kSustainRelease, op, instrumentByte(instrument, opl::kModulatorSustainRelease));
    writeRegister(opl::kWaveform, op, instrumentByte(instrument, opl::kModulatorWaveform));
    writeRegister(opl::kFeedbackConnection, kDrumVoice[drum], instrumentByte(instrument, opl::kFeedbackConnectionByte));
}

void CmfSequencer::drumOn(uint8_t drum, uint8_t channel, uint8_t key, uint8_t velocity) {
    const uint16_t instrument = channelInstrument(channel);
    const uint8_t levelByte = instrumentByte(instrument, drum == BassDrum ? opl::kCarrierLevel : opl::kModulatorLevel);
    writeRegister(opl::kLevel, kDrumOperator[drum], levelForVelocity(levelByte, velocity));
    const uint8_t voice = kDrumVoice[drum];
    uint8_t frequencyLow = 0;
    uint8_t blockAndFrequencyHigh = 0;
    setPitch(channel, key, frequencyLow, blockAndFrequencyHigh);
    writeRegister(opl::kFrequencyLow, voice, frequencyLow);
    writeRegister(opl::kKeyBlockFrequencyHigh, voice, blockAndFrequencyHigh);
    if ((rhythmRegister_ & kDrumBit[drum]) != 0) {
        // Struck again while sounding: the bit must fall before it rises.
        rhythmRegister_ = static_cast<uint8_t>(rhythmRegister_ & ~kDrumBit[drum]);
        writeOpl(opl::kRhythm, rhythmRegister_);
    }
    rhythmRegister_ = static_cast<uint8_t>(rhythmRegister_ | kDrumBit[drum]);
    writeOpl(opl::kRhythm, rhythmRegister_);
}

void CmfSequencer::drumOff(uint8_t drum) {
    rhythmRegister_ = static_cast<uint8_t>(rhythmRegister_ & ~kDrumBit[drum]);
    writeOpl(opl::kRhythm, rhythmRegister_);
}

}  // namespace cmf
