#pragma once

// Assembling the presentation block (see core/block/block.h for its layout)
// from its parts: a screen image, the option bytes, and optionally a font
// and a song. The areas a part does not fill hold filler bytes that the
// player never reads: they make an unused area easy to spot in a dump.

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/block/block.h"

namespace assets {

using BlockImage = std::array<uint8_t, core::kBlockSize>;
using BlockOptions = std::array<uint8_t, core::kOptionsSize>;

// The font area when the block has no font: 0x00, 0x01, then 'F' to its end.
constexpr std::array<uint8_t, 2> kFontFillerStart = {0x00, 0x01};
constexpr uint8_t kFontFiller = 'F';
// What follows the song (or fills the whole area when there is none).
constexpr uint8_t kMusicFiller = 'M';

struct BlockParts {
    std::span<const uint8_t> screen;  // Exactly core::kScreenImageSize bytes.
    BlockOptions options{};
    std::optional<std::span<const uint8_t>> font;  // Exactly core::kFontImageSize bytes.
    std::optional<std::span<const uint8_t>> song;  // 1 to core::kMusicAreaSize bytes.
};

// Reads options written as five decimal numbers 0-255 separated by commas,
// as in "4,2,2,0,0".
bool parseBlockOptions(std::string_view text, BlockOptions& options, std::string& error);

// On failure returns false with `error` saying which part is wrong, and
// leaves `block` untouched.
bool buildBlockImage(const BlockParts& parts, BlockImage& block, std::string& error);

}  // namespace assets
