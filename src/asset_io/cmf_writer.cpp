/*
 * Builds a CMF file in one byte vector, front to back. The constructor reserves a zeroed header,
 * each later part notes its offset as it is appended, and finish goes back to fill the header in.
 * The music writer appends to that same vector through a reference, so no string or instrument may
 * be added once the music has begun.
 */
#include "asset_io/cmf_writer.h"

#include <algorithm>
#include <utility>

namespace asset_io {

namespace {

// Indexed like stringOffsets_, in the order of CmfString.
constexpr std::array<uint16_t, 3> kStringOffsetAt = {formats::cmf::kTitleOffsetAt, formats::cmf::kComposerOffsetAt,
                                                     formats::cmf::kRemarksOffsetAt};

}  // namespace

// The groups are collected lowest first and written in reverse, with the high bit set on all but
// the last byte. For example, 200 is 1 * 128 + 72 and becomes 81 48 in hex; 0 still gives one
// byte, 00.
void appendVariableLength(std::vector<uint8_t>& bytes, uint64_t value) {
    uint8_t groups[10] = {};
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 10);
    for (int i = count - 1; i >= 0; --i) {
        bytes.push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    }
}

void putWord(std::vector<uint8_t>& bytes, std::size_t offset, uint64_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The tick must not be below the last one, or the unsigned difference wraps. A tick of 100 after
// one of 90 writes a delta of 10.
void CmfMusicWriter::event(uint64_t tick, uint8_t status, uint8_t data1, std::optional<uint8_t> data2) {
    appendVariableLength(bytes_, tick - lastTick_);
    lastTick_ = tick;
    if (status != runningStatus_) {
        bytes_.push_back(status);
        runningStatus_ = status;
    }
    bytes_.push_back(data1);
    if (data2) {
        bytes_.push_back(*data2);
    }
}

void CmfMusicWriter::endOfTrack(uint64_t tick) {
    // A tick before the last event is raised to it, giving a delta of 0.
    appendVariableLength(bytes_, (tick > lastTick_ ? tick : lastTick_) - lastTick_);
    bytes_.insert(bytes_.end(), {0xFF, 0x2F, 0x00});
}

CmfWriter::CmfWriter() : file_(formats::cmf::kHeaderSizeVersion11, 0) {}

void CmfWriter::addString(CmfString which, const std::string& text) {
    if (text.empty()) {
        return;
    }
    stringOffsets_[static_cast<std::size_t>(which)] = file_.size();
    file_.insert(file_.end(), text.begin(), text.end());
    file_.push_back(0);
}

void CmfWriter::startInstruments() {
    // Only the first call counts, so later instruments leave the offset at the block's start.
    if (!instrumentOffset_) {
        instrumentOffset_ = file_.size();
    }
}

void CmfWriter::addInstrument(const CmfInstrumentRecord& record) {
    startInstruments();
    file_.insert(file_.end(), record.begin(), record.end());
    ++instrumentCount_;
}

CmfMusicWriter& CmfWriter::startMusic() {
    // Sets the instrument offset even when no instrument was added.
    startInstruments();
    musicOffset_ = file_.size();
    return music_.emplace(file_);
}

std::vector<uint8_t> CmfWriter::finish(const CmfTiming& timing,
                                       const std::array<bool, formats::cmf::kChannelsInUseSize>& channelsInUse) {
    using namespace formats::cmf;
    std::ranges::copy(kSignature, file_.begin());
    putWord(file_, kVersionAt, kVersion11);
    putWord(file_, kInstrumentOffsetAt, instrumentOffset_.value_or(0));
    putWord(file_, kMusicOffsetAt, musicOffset_);
    putWord(file_, kTicksPerQuarterAt, timing.ticksPerQuarter);
    putWord(file_, kTicksPerSecondAt, timing.ticksPerSecond);
    for (std::size_t which = 0; which < kStringOffsetAt.size(); ++which) {
        putWord(file_, kStringOffsetAt[which], stringOffsets_[which]);
    }
    for (std::size_t channel = 0; channel < kChannelsInUseSize; ++channel) {
        file_[kChannelsInUseAt + channel] = channelsInUse[channel] ? 1 : 0;
    }
    putWord(file_, kInstrumentCountAt, instrumentCount_);
    putWord(file_, kBasicTempoAt, timing.basicTempo);
    // Dropped before the move, since it refers to file_. The writer that startMusic returned must
    // not be used after this.
    music_.reset();
    return std::move(file_);
}

}  // namespace asset_io
