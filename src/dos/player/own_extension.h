#pragma once

// The extension this program's file carries after its load image (DOS
// loads only the image the MZ header measures; the rest of the file is left
// on the disk). Read at start-up into the memory past the program, which
// DOS gave it whole, it is where the contract's extension calls read.

#include <stdint.h>

namespace dos {

struct OwnExtension {
    uint16_t segment = 0;  // where its first byte is, at offset 0
    uint32_t size = 0;     // 0 when the file carries none, or it does not fit
};

// Finds the program's file through its environment's path, and reads the
// extension its trailer gives when the memory past the program holds it.
void loadOwnExtension();

const OwnExtension& ownExtension();

}  // namespace dos
