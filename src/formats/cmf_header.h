#pragma once

// The CMF song's header: the signature, then 16-bit little-endian fields
// at these offsets. Version 1.0 keeps the instrument count in one byte and
// has no basic tempo, so its header is 37 bytes; version 1.1's is 40.
// Freestanding: it includes nothing but <stdint.h>.

#include <stdint.h>

namespace formats::cmf {

constexpr uint8_t kSignature[4] = {'C', 'T', 'M', 'F'};
constexpr uint16_t kSignatureSize = 4;

constexpr uint16_t kVersionAt = 4;
constexpr uint16_t kInstrumentOffsetAt = 6;
constexpr uint16_t kMusicOffsetAt = 8;
constexpr uint16_t kTicksPerQuarterAt = 10;
constexpr uint16_t kTicksPerSecondAt = 12;  // the clock rate, a signed word
constexpr uint16_t kTitleOffsetAt = 14;
constexpr uint16_t kComposerOffsetAt = 16;
constexpr uint16_t kRemarksOffsetAt = 18;
constexpr uint16_t kChannelsInUseAt = 20;  // 16 bytes, one a channel
constexpr uint16_t kChannelsInUseSize = 16;
constexpr uint16_t kInstrumentCountAt = 36;
constexpr uint16_t kBasicTempoAt = 38;  // version 1.1 only
constexpr uint16_t kHeaderSizeVersion10 = 37;
constexpr uint16_t kHeaderSizeVersion11 = 40;
static_assert(kChannelsInUseAt + kChannelsInUseSize == kInstrumentCountAt);
static_assert(kBasicTempoAt + 2 == kHeaderSizeVersion11);

constexpr uint16_t kVersion10 = 0x0100;
constexpr uint16_t kVersion11 = 0x0101;

// Each instrument of the instrument block.
constexpr uint16_t kInstrumentRecordSize = 16;

}  // namespace formats::cmf
