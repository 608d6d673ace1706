#pragma once

// The presentation block: everything that differs between one presentation
// and another, at fixed offsets, with no header. It lives in its own section
// of the executable ("textshow_block") so the authoring tool can find and
// replace it; the player reads it only through its own address.

#include <stdint.h>

namespace core {

constexpr uint16_t kScreenImageOffset = 0;
constexpr uint16_t kScreenImageSize = 4000;
constexpr uint16_t kOptionsOffset = 4000;
constexpr uint16_t kOptionsSize = 5;
constexpr uint16_t kFontImageOffset = 4005;
constexpr uint16_t kFontImageSize = 4096;
constexpr uint16_t kMusicAreaOffset = 8101;
constexpr uint16_t kMusicAreaSize = 30000;
constexpr uint16_t kBlockSize = 38101;

// Option bytes, by their index in the block's options.
constexpr uint16_t kOpenEffectIndex = 0;
constexpr uint16_t kRevealEffectIndex = 1;
constexpr uint16_t kCloseEffectIndex = 2;
constexpr uint16_t kPromptRowIndex = 3;
constexpr uint16_t kCustomFontFlagIndex = 4;

// Defined by the generated block source. Never written by the player; the
// program loader may put another block in its place before a run.
extern uint8_t presentationBlock[kBlockSize];

}  // namespace core
