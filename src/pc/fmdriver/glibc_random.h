#pragma once

// The sequence GNU libc's rand() gives from its default seed, computed here
// so that a build on another C library can give it too. Two of the OPL
// emulators (DOSBox's "Woody" and MAME's) draw their noise from rand(): with
// this sequence under them, a song sounds sample for sample the same on every
// target (the WebAssembly build links it as its rand()).
//
// The generator is glibc's TYPE_3 additive feedback one: r[i] = r[i-3] +
// r[i-31] (mod 2^32), seeded by the Lehmer sequence r[i] = 16807 * r[i-1]
// mod (2^31 - 1), its first 310 results dropped, each result r[i] >> 1.

#include <array>
#include <cstdint>

namespace pc::fmdriver {

class GlibcRandom {
public:
    explicit GlibcRandom(uint32_t seed = 1);
    // The next value, 0 to 2^31 - 1.
    int next();

private:
    static constexpr int kDegree = 31;
    static constexpr int kSeparation = 3;
    std::array<uint32_t, kDegree> state_{};
    int front_ = kSeparation;
    int rear_ = 0;
};

}  // namespace pc::fmdriver
