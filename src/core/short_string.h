#pragma once

#include <stdint.h>

#include "core/types.h"

namespace core {

// A short string built from a literal at compile time.
template <uint16_t N>
constexpr ShortString makeShortString(const char (&text)[N]) {
    static_assert(N - 1 <= 255, "a short string holds at most 255 characters");
    ShortString result{};
    result.length = static_cast<uint8_t>(N - 1);
    for (uint16_t i = 0; i + 1 < N; ++i) {
        result.chars[i] = static_cast<uint8_t>(text[i]);
    }
    return result;
}

constexpr ShortString kEmptyString{};

}  // namespace core
