#pragma once

// The build tools' side of assembling the presentation block: the option
// bytes read from a command line. The assembler itself is the one the
// authoring tool uses too (common/block_assembly.h); the areas a part does
// not fill hold filler bytes that the player never reads: they make an
// unused area easy to spot in a dump.

#include <stdint.h>

#include <string>
#include <string_view>

#include "common/block_assembly.h"
#include "formats/block_layout.h"

namespace assets {

using BlockImage = common::BlockBytes;
using common::BlockOptions;
using common::BlockParts;

// The fillers (formats/block_layout.h).
using formats::kFontFiller;
using formats::kFontFillerStart;
using formats::kMusicFiller;

// Reads options written as five decimal numbers 0-255 separated by commas,
// as in "4,2,2,0,0".
bool parseBlockOptions(std::string_view text, BlockOptions& options, std::string& error);

// On failure returns false with `error` saying which part is wrong, and
// leaves `block` untouched.
inline bool buildBlockImage(const BlockParts& parts, BlockImage& block, std::string& error) {
    return common::buildBlock(parts, block, error);
}

}  // namespace assets
