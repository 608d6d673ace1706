#pragma once

// The GENMIDI lump of freedoom1.wad (assets/genmidi.lmp, with its licence in
// assets/genmidi.LICENSE), linked in at build time.

#include <cstdint>

namespace author {

extern const uint8_t kDefaultGenmidiLump[11908];

}  // namespace author
