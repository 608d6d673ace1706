#pragma once

// The presentation block: everything that differs between one presentation
// and another, at fixed offsets, with no header. The player, the DOS build,
// the authoring tool and the build tools all read and write it by these
// values. Freestanding: it includes nothing but <stdint.h>.

#include <stdint.h>

namespace formats {

// The areas, in order, with no gaps.
constexpr uint16_t kScreenImageOffset = 0;
constexpr uint16_t kScreenImageSize = 4000;  // 80 x 25 cells of character and attribute
constexpr uint16_t kOptionsOffset = 4000;
constexpr uint16_t kOptionsSize = 5;
constexpr uint16_t kFontImageOffset = 4005;
constexpr uint16_t kFontImageSize = 4096;  // 256 glyphs of 16 lines
constexpr uint16_t kMusicAreaOffset = 8101;
constexpr uint16_t kMusicAreaSize = 30000;
constexpr uint16_t kBlockSize = 38101;

// The areas follow one another with no gaps and fill the block exactly.
static_assert(kScreenImageOffset == 0);
static_assert(kOptionsOffset == kScreenImageOffset + kScreenImageSize);
static_assert(kFontImageOffset == kOptionsOffset + kOptionsSize);
static_assert(kMusicAreaOffset == kFontImageOffset + kFontImageSize);
static_assert(kBlockSize == kMusicAreaOffset + kMusicAreaSize);

// Option bytes, by their index in the block's options (their values are in
// formats/presentation_options.h).
constexpr uint16_t kOpenEffectIndex = 0;
constexpr uint16_t kRevealEffectIndex = 1;
constexpr uint16_t kCloseEffectIndex = 2;
constexpr uint16_t kPromptRowIndex = 3;
constexpr uint16_t kCustomFontFlagIndex = 4;
static_assert(kCustomFontFlagIndex + 1 == kOptionsSize);

// Filler: what an area a part does not fill holds. The player never reads
// it; it makes an unused area easy to spot in a dump. The font area without
// a font holds 0x00, 0x01, then 'F' to its end; the music area holds 'M'
// after its song (or throughout when there is none).
constexpr uint8_t kFontFillerStart[2] = {0x00, 0x01};
constexpr uint8_t kFontFiller = 'F';
constexpr uint8_t kMusicFiller = 'M';

}  // namespace formats
