#pragma once

// The values of the block's five option bytes (their places are in
// formats/block_layout.h), and the names the authoring tool gives them.
// Freestanding: it includes nothing but <stdint.h>.

#include <stdint.h>

namespace formats {

// The opening and closing effects: 1-5 are clear effects, 6 the white
// flash; any other value runs none.
constexpr uint8_t kNoEffect = 0;
constexpr uint8_t kDissolve = 1;
constexpr uint8_t kFadeOut = 2;
constexpr uint8_t kScrollOff = 3;
constexpr uint8_t kSlideDown = 4;
constexpr uint8_t kFold = 5;
constexpr uint8_t kWhiteFlash = 6;
constexpr uint8_t kFirstClearEffect = kDissolve;
constexpr uint8_t kLastClearEffect = kFold;

// The reveal effects; any other value runs none.
constexpr uint8_t kFadeIn = 1;
constexpr uint8_t kRollIn = 2;
constexpr uint8_t kUnfold = 3;
constexpr uint8_t kFirstRevealEffect = kFadeIn;
constexpr uint8_t kLastRevealEffect = kUnfold;

// The effects' names, by their option value.
constexpr const char* kClearEffectNames[] = {"none",      "dissolve", "fadeout", "scrolloff",
                                             "slidedown", "fold",     "whiteflash"};
constexpr const char* kRevealEffectNames[] = {"none", "fadein", "rollin", "unfold"};
static_assert(sizeof kClearEffectNames / sizeof kClearEffectNames[0] == kWhiteFlash + 1);
static_assert(sizeof kRevealEffectNames / sizeof kRevealEffectNames[0] == kLastRevealEffect + 1);

// The player draws its prompt on rows 1 to 23 (the tail of its text wraps
// onto the row below, and the bottom row is never written); any other
// prompt row shows no prompt.
constexpr uint8_t kLastPromptRow = 23;

// The custom font flag: the block's font is shown only when it is 1.
constexpr uint8_t kCustomFontOn = 1;

// The built-in presentation's options: SlideDown, RollIn, FadeOut, the
// prompt on row 23 (the title screen keeps that row clear for it, so a
// newcomer sees where to press Enter), and no custom font (the block
// carries none).
constexpr uint8_t kBuiltinOptions[5] = {kSlideDown, kRollIn, kFadeOut, 23, 0};

// A new presentation's options in the authoring tool: as the built-in
// presentation's, but no prompt line: the prompt leaves blanks on every
// cell of its row it passes, which on a person's art would erase part of
// it, so its row is theirs to choose.
constexpr uint8_t kNewPresentationOptions[5] = {kSlideDown, kRollIn, kFadeOut, 0, 0};

}  // namespace formats
