#pragma once

// The presentation block: everything that differs between one presentation
// and another, at fixed offsets, with no header (its layout is
// formats/block_layout.h). It lives in its own section of the executable
// ("textshow_block") so the authoring tool can find and replace it; the
// player reads it only through its own address.

#include <stdint.h>

#include "formats/block_layout.h"

namespace core {

using formats::kBlockSize;
using formats::kFontImageOffset;
using formats::kFontImageSize;
using formats::kMusicAreaOffset;
using formats::kMusicAreaSize;
using formats::kOptionsOffset;
using formats::kOptionsSize;
using formats::kScreenImageOffset;
using formats::kScreenImageSize;

// Option bytes, by their index in the block's options.
using formats::kCloseEffectIndex;
using formats::kCustomFontFlagIndex;
using formats::kOpenEffectIndex;
using formats::kPromptRowIndex;
using formats::kRevealEffectIndex;

// Defined by the generated block source. Never written by the player; the
// program loader may put another block in its place before a run.
extern uint8_t presentationBlock[kBlockSize];

}  // namespace core
