#pragma once

// The option bytes of a presentation block as make_block's command line
// writes them. The block itself is assembled by the one assembler the
// authoring tool uses too (common/block_assembly.h).

#include <string>
#include <string_view>

#include "common/block_assembly.h"

namespace build_tools {

// Reads options written as five decimal numbers 0-255 separated by commas,
// as in "4,2,2,0,0".
bool parseBlockOptions(std::string_view text, common::BlockOptions& options, std::string& error);

}  // namespace build_tools
