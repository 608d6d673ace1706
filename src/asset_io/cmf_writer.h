#pragma once

// The one writer of CMF files, shared by the score compiler and the MIDI
// converter: a version 1.1 file (formats/cmf_header.h) written in order:
// the header's room, the strings, the instrument block, and the music
// block (MIDI-style delta times, running status), the header last, when
// every offset and count is known.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/cmf_header.h"

namespace asset_io {

using CmfInstrumentRecord = std::array<uint8_t, formats::cmf::kInstrumentRecordSize>;

// A variable-length quantity, seven bits a byte, most significant first.
void appendVariableLength(std::vector<uint8_t>& bytes, uint64_t value);

// A little-endian 16-bit word at a byte offset (the value's low 16 bits).
void putWord(std::vector<uint8_t>& bytes, std::size_t offset, uint64_t value);

// Appends events in time order: each its delta time, its status byte only
// when it differs from the one before (running status), its data.
class CmfMusicWriter {
public:
    explicit CmfMusicWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    void event(uint64_t tick, uint8_t status, uint8_t data1, std::optional<uint8_t> data2);
    // The end of track at the given tick (never before the last event).
    void endOfTrack(uint64_t tick);
    uint64_t lastTick() const { return lastTick_; }

private:
    std::vector<uint8_t>& bytes_;
    uint64_t lastTick_ = 0;
    uint8_t runningStatus_ = 0;
};

// The header's values besides the offsets and the instrument count, which
// the writer knows from what it wrote.
struct CmfTiming {
    uint64_t ticksPerQuarter = 0;
    uint64_t ticksPerSecond = 0;
    uint64_t basicTempo = 0;  // quarter notes a minute
};

enum class CmfString { Title, Composer, Remarks };

class CmfWriter {
public:
    CmfWriter();
    // Its music writer writes into its file.
    CmfWriter(const CmfWriter&) = delete;
    CmfWriter& operator=(const CmfWriter&) = delete;

    // First the strings (an empty one is left out, its offset 0), then the
    // instruments, then the music: each call after the ones before it.
    void addString(CmfString which, const std::string& text);
    void addInstrument(const CmfInstrumentRecord& record);
    CmfMusicWriter& startMusic();

    std::size_t size() const { return file_.size(); }

    // The file, its header written; the writer is spent.
    std::vector<uint8_t> finish(const CmfTiming& timing, const std::array<bool, formats::cmf::kChannelsInUseSize>& channelsInUse);

private:
    void startInstruments();

    std::vector<uint8_t> file_;
    std::array<uint64_t, 3> stringOffsets_{};
    std::optional<std::size_t> instrumentOffset_;
    std::size_t instrumentCount_ = 0;
    std::size_t musicOffset_ = 0;
    std::optional<CmfMusicWriter> music_;
};

}  // namespace asset_io
