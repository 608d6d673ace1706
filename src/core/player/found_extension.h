#pragma once

// The extension the program carries after its block, read once and noted
// for the steps that use it: the tall screen's wait, the song's loop, and
// how the art is shown.

#include <stdint.h>

#include "formats/block_extension.h"

namespace core {

// Whether the program carries a valid extension. The bytes are read the
// first time only (at start-up, where how the art is shown is decided);
// later calls give what that read found.
bool findExtension();

// What the extension found describes (all zero when none was).
const formats::extension::TallScreen& foundExtension();

bool extensionHasTallScreen();
bool extensionLoopsSong();

}  // namespace core
