#pragma once

// Byte loops the player uses instead of the C library, which a freestanding
// build does not have.

#include <stdint.h>

namespace core {

inline void copyBytes(uint8_t* destination, const uint8_t* source, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        destination[i] = source[i];
    }
}

inline void fillBytes(uint8_t* destination, uint8_t value, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        destination[i] = value;
    }
}

}  // namespace core
