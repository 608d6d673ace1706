// The C library's rand() sequence, as the WebAssembly build gives it to the
// OPL emulators, against this host's own rand() (glibc's) from its default
// seed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "pc/fmdriver/glibc_random.h"

namespace {

#if defined(__GLIBC__)
TEST(GlibcRandom, GivesTheHostsRandSequence) {
    pc::fmdriver::GlibcRandom random;
    std::srand(1);  // the default: other tests' emulators drew from it
    for (int i = 0; i < 100'000; ++i) {
        ASSERT_EQ(random.next(), std::rand()) << "value " << i;
    }
}
#endif

TEST(GlibcRandom, TakesASeedOfZeroAsOne) {
    pc::fmdriver::GlibcRandom zero(0);
    pc::fmdriver::GlibcRandom one(1);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(zero.next(), one.next());
    }
}

}  // namespace
