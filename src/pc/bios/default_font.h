#pragma once

// The BIOS's 8x16 font in code page 437 order, generated at build time from
// the console fonts of Debian's console-data package.

#include <cstdint>

namespace pc::bios {

extern const uint8_t kDefaultFont8x16[4096];

}  // namespace pc::bios
