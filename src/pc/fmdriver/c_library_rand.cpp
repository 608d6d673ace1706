// rand() for the WebAssembly build: the sequence the native build's C
// library gives, so that the OPL emulators that draw noise from it sound
// the same on both (see pc/fmdriver/glibc_random.h). Each run is a process
// of its own (or a page loaded anew), so each starts from the default seed
// as a native run does.

#include "pc/fmdriver/glibc_random.h"

extern "C" int rand(void) {
    static pc::fmdriver::GlibcRandom random;
    return random.next();
}
