#pragma once

// The extension the program carries after its block, read once and noted
// for the steps that use it: the tall screen's wait, the song's loop, and
// how the art is shown.

#include <stdint.h>

#include "formats/block_extension.h"

namespace core {

// Whether the program carries a valid extension. The bytes are read the
// first time only; later calls give what that read found.
bool findExtension();

// The same, at start-up, for an extension that may say how the art is
// shown: it reads only when the extension's size is one a version 2
// extension can have and a version 1 extension cannot (every version 1 size
// is 16 more than a whole number of 160-byte rows), so a version 1
// extension is still read where it always was, at the prompt.
bool findExtensionShowingArt();

// What the extension found describes (all zero when none was).
const formats::extension::TallScreen& foundExtension();

bool extensionHasTallScreen();
bool extensionLoopsSong();

}  // namespace core
