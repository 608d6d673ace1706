#pragma once

// The one assembler of presentation blocks (see formats/block_layout.h for
// their layout), used by the build tools for the built-in block and by the
// authoring tool for a person's: a screen image, the option bytes, and
// optionally a font and a song, written into their areas.

#include <stdint.h>

#include <array>
#include <optional>
#include <span>
#include <string>

#include "formats/block_layout.h"

namespace common {

// A whole block's bytes.
using BlockBytes = std::array<uint8_t, formats::kBlockSize>;
using BlockOptions = std::array<uint8_t, formats::kOptionsSize>;

struct BlockParts {
    std::span<const uint8_t> screen;  // Exactly formats::kScreenImageSize bytes.
    BlockOptions options{};
    std::optional<std::span<const uint8_t>> font;  // Exactly formats::kFontImageSize bytes.
    std::optional<std::span<const uint8_t>> song;  // 1 to formats::kMusicAreaSize bytes; 'M' follows it.
};

// A block whose font and music areas hold their filler (and whose screen
// and options are zero).
BlockBytes blockOfFiller();

// Writes the parts into `block`: the screen and options always, the font
// and the song when given; an area whose part is not given keeps what
// `block` holds. On failure returns false with `error` saying which part is
// wrong, and leaves `block` untouched.
bool placeBlockParts(const BlockParts& parts, BlockBytes& block, std::string& error);

// A new block of the parts: the areas a part does not fill hold filler.
bool buildBlock(const BlockParts& parts, BlockBytes& block, std::string& error);

}  // namespace common
