#include "core/player/found_extension.h"

#include "core/hw/hw.h"
#include "core/state.h"

namespace core {

namespace {

namespace extension = formats::extension;

struct FoundExtension {
    extension::TallScreen screen;
    uint8_t looked = 0;
    uint8_t valid = 0;
};

// Out of the data segment the BIOS and the driver see, so that a standard
// block's run finds its data where it always has.
TEXTSHOW_PRIVATE_STATE FoundExtension found;

bool readExtension(uint32_t size) {
    // The header first, then the fields its version has: a version 1
    // extension costs the reads it always has.
    uint8_t header[extension::kLargestFieldsEnd] = {};
    uint16_t wanted = extension::kHeaderSize;
    for (uint16_t i = 0; i < wanted && i < size; ++i) {
        header[i] = hw::readExtension(i);
        if (i + 1 == extension::kHeaderSize) {
            wanted = extension::word16(header + extension::kVersionAt) == extension::kVersion2
                         ? extension::kFontAtVersion2
                         : extension::kCellsAtVersion1;
        }
    }
    const uint32_t available = size < wanted ? size : wanted;
    return extension::readTallScreen(header, available, size, found.screen) == extension::Check::Valid;
}

}  // namespace

bool findExtension() {
    if (found.looked == 0) {
        found.looked = 1;
        const uint32_t size = hw::extensionSize();
        if (size != 0 && readExtension(size)) {
            found.valid = 1;
        } else {
            found.screen = extension::TallScreen{};
        }
    }
    return found.valid != 0;
}

const extension::TallScreen& foundExtension() { return found.screen; }

bool extensionHasTallScreen() { return extension::hasTallScreen(found.screen); }

bool extensionLoopsSong() { return extension::loopsSong(found.screen); }

}  // namespace core
