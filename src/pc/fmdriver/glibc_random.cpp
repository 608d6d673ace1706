#include "pc/fmdriver/glibc_random.h"

namespace pc::fmdriver {

GlibcRandom::GlibcRandom(uint32_t seed) {
    // glibc takes a seed of 0 as 1.
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    state_[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < kDegree; ++i) {
        // 16807 * word mod (2^31 - 1) without overflow (Schrage's method).
        const int32_t high = word / 127773;
        const int32_t low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0) {
            word += 2147483647;
        }
        state_[static_cast<std::size_t>(i)] = static_cast<uint32_t>(word);
    }
    for (int i = 0; i < 10 * kDegree; ++i) {
        next();
    }
}

int GlibcRandom::next() {
    // glibc's walk of the table: the front runs three places ahead of the
    // rear, and each step adds the rear's value into the front's.
    uint32_t& front = state_[static_cast<std::size_t>(front_)];
    front += state_[static_cast<std::size_t>(rear_)];
    front_ = (front_ + 1) % kDegree;
    rear_ = (rear_ + 1) % kDegree;
    return static_cast<int>(front >> 1);
}

}  // namespace pc::fmdriver
