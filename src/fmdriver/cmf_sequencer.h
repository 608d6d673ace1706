#pragma once

// The FM music driver's sequencer: plays a CMF music block in place, one
// timer tick at a time, and turns its events into OPL2 register writes the
// way the genuine resident driver does (from logs of it running): voice
// allocation, instrument loads, carrier level from velocity, the rhythm
// section, transposition and the status byte.
//
// It is written like the player's own code (no heap, no exceptions, no
// library) so the same source can drive a real OPL2 from a DOS resident
// driver: where the song's bytes come from and where the register writes go
// are the caller's (SequencerPorts).

#include <stdint.h>

#include "fmdriver/cmf_events.h"

namespace cmf {

struct SongAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

struct SequencerPorts {
    void* context = nullptr;
    // A byte of the caller's memory; offsets wrap within the segment.
    uint8_t (*readByte)(void* context, SongAddress address) = nullptr;
    void (*writeOpl)(void* context, uint8_t reg, uint8_t value) = nullptr;
    void (*statusChanged)(void* context, uint8_t status) = nullptr;
};

// Replies of the driver's functions.
constexpr uint16_t kReplyDone = 0x0000;
constexpr uint16_t kReplyAlreadyPlaying = 0xFFFE;
constexpr uint16_t kReplyNotPlaying = 0xFFFD;
constexpr uint16_t kReplyNotPaused = 0xFFFC;

class CmfSequencer {
public:
    // No song may hold the machine. Under DOS every OPL write waits on the
    // chip with interrupts off (TEXTFM: 6 status reads after the index, 35
    // after the data, about 42 us at the ISA bus's 1 us a read), so the
    // driver's work is bounded in writes, as a budget that each tick tops up
    // by kWriteBudgetPerSecond / ticks a second (80 a tick at 96 Hz) and
    // that holds at most kWriteBurst. A tick plays its events while the
    // budget lasts; the event that spends the last of it still completes
    // (the dearest, rhythm mode 0x67, makes 137 writes), and the tick's other
    // events wait for the next tick. So a tick makes at most 240 + 137 = 377
    // writes (16 ms at 42 us), and over any stretch of ticks 7,680 a second
    // plus one dear event: a third of the machine's time at most, whatever
    // the song's clock rate. Real songs stay inside it: no tick of the four
    // fixture songs is cut short (their busiest make 132 to 197 writes).
    // Events that write nothing are bounded by count.
    static constexpr uint32_t kWriteBudgetPerSecond = 7680;
    static constexpr int32_t kWriteBurst = 240;
    static constexpr uint16_t kMaxEventsPerTick = 1024;
    static constexpr uint8_t kVoiceCount = 9;

    constexpr explicit CmfSequencer(SequencerPorts ports) : ports_(ports) {}

    // Function 8: the chip initialised, the default instrument in every
    // voice, no song, no transposition.
    void reset();
    // Function 2: instrument records (16 bytes each) read in place from now
    // on; silences and resets the voices.
    void setInstrumentTable(SongAddress table, uint16_t count);
    // Function 4's timer period (1,193,180 / ticks a second), which sets
    // what a tick adds to the write budget.
    void setClockPeriod(uint16_t period);
    // Function 5: whole semitones (keys clamped to 0-127).
    void setTranspose(int16_t semitones) { transposeSemitones_ = semitones; }
    uint16_t play(SongAddress music);
    uint16_t stop();
    uint16_t pause();
    uint16_t resume();
    // One tick of the driver's timer.
    void tick();
    // The ticks before the next event pass at once, as far as the song and
    // the write budget go (for measuring a song without its waits).
    void passIdleTicks();

    bool playing() const { return playing_; }
    // The most OPL writes one tick has made since the last reset, and how
    // many ticks stopped at the budget with events still due.
    uint16_t busiestTickWrites() const { return busiestTickWrites_; }
    uint32_t ticksCutShort() const { return ticksCutByWrites_ + ticksCutByEvents_; }
    // Of those, the ticks whose write budget ran out, and those that played
    // kMaxEventsPerTick events (events that write little or nothing).
    uint32_t ticksCutByWrites() const { return ticksCutByWrites_; }
    uint32_t ticksCutByEvents() const { return ticksCutByEvents_; }

private:
    struct Voice {
        bool sounding = false;
        // A channel holds the voice: the voice's last note was the channel's,
        // and since then neither a reset nor a program change on that channel
        // has let it go.
        bool held = false;
        uint8_t channel = 0;  // the channel of its last note
        uint8_t key = 0;
        uint16_t instrument = kNoInstrument;  // the record loaded in the voice
        uint32_t startOrder = 0;
        uint8_t frequencyLow = 0;
        uint8_t blockAndFrequencyHigh = 0;  // B0 without the key-on bit
    };
    static constexpr uint16_t kNoInstrument = 0xFFFF;

    ByteSource musicSource();
    uint32_t readDeltaTime();
    void writeOpl(uint8_t reg, uint8_t value);
    // Writes the register of an operator slot or a voice: a base (opl_registers.h) and its offset.
    void writeRegister(uint8_t base, uint8_t slotOrVoice, uint8_t value);
    void setStatus(uint8_t status);
    uint8_t instrumentByte(uint16_t instrument, uint8_t index);
    uint16_t channelInstrument(uint8_t channel) const;

    void resetVoices();
    void endSong();
    bool processEvent();  // false when the song has ended
    void noteOn(uint8_t channel, uint8_t key, uint8_t velocity);
    void noteOff(uint8_t channel, uint8_t key);
    void programChange(uint8_t channel, uint8_t program);
    void controlChange(uint8_t channel, uint8_t controller, uint8_t value);
    uint8_t melodicVoiceCount() const { return rhythmMode_ ? 6 : kVoiceCount; }
    uint8_t allocateVoice(uint8_t channel);
    void keyOff(uint8_t voice);
    void loadInstrument(uint8_t voice, uint16_t instrument);
    void setPitch(uint8_t channel, uint8_t key, uint8_t& frequencyLow, uint8_t& blockAndFrequencyHigh) const;
    void transposeChannel(uint8_t channel, int16_t fraction);
    void drumOn(uint8_t drum, uint8_t channel, uint8_t key, uint8_t velocity);
    void drumOff(uint8_t drum);
    void loadDrumInstrument(uint8_t drum, uint16_t instrument);

    SequencerPorts ports_;
    SongAddress instrumentTable_{};
    uint16_t instrumentCount_ = 0;
    uint8_t channelProgram_[16] = {};
    Voice voices_[kVoiceCount] = {};
    uint32_t noteCounter_ = 0;
    bool rhythmMode_ = false;
    uint8_t rhythmRegister_ = 0xC0;
    int16_t transposeSemitones_ = 0;
    int16_t channelTranspose_[16] = {};  // 1/256 semitones, from the song's controllers

    SongAddress position_{};
    uint8_t runningStatus_ = 0;
    uint32_t waitTicks_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    uint16_t writesThisTick_ = 0;
    int32_t writeBudget_ = kWriteBurst;
    int32_t budgetPerTick_ = 1;
    uint16_t busiestTickWrites_ = 0;
    uint32_t ticksCutByWrites_ = 0;
    uint32_t ticksCutByEvents_ = 0;
};

}  // namespace cmf
