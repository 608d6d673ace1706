// The few library routines g++ may call on its own for copies and
// clears of objects, even in a freestanding build.

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Copies upwards from the first byte, so the areas must not overlap; a count of zero copies
// nothing.
void* memcpy(void* destination, const void* source, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    while (count-- > 0) {
        *to++ = *from++;
    }
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    // Moving down, an upward copy reads each byte before it is overwritten.
    if (to < from) {
        while (count-- > 0) {
            *to++ = *from++;
        }
    } else {
        // Moving up, the last byte goes first: shifting four bytes up by one copies index 3, then
        // 2, 1 and 0.
        while (count-- > 0) {
            to[count] = from[count];
        }
    }
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    while (count-- > 0) {
        *to++ = static_cast<uint8_t>(value);
    }
    return destination;
}

// Bytes compare as unsigned, so 0x80 ranks above 0x7F; a count of zero gives equality.
int memcmp(const void* left, const void* right, size_t count) {
    const auto* a = static_cast<const uint8_t*>(left);
    const auto* b = static_cast<const uint8_t*>(right);
    for (; count > 0; --count, ++a, ++b) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
    }
    return 0;
}

}  // extern "C"
