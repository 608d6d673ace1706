#pragma once

// How much of the player's stack a run left untouched, for the build made
// to measure it (TEXTSHOW_DOS_STACK_REPORT; STACKCHK.EXE): the free stack is
// filled with a pattern at start-up, and at the exit the untouched bytes
// below the deepest point are counted and left in the BIOS data area's
// inter-application bytes at 0040:00F0, where a program run next reads them.
// In the player itself both do nothing.

namespace dos {

#ifdef TEXTSHOW_DOS_STACK_REPORT
void paintFreeStack();
void reportFreeStack();
#else
inline void paintFreeStack() {}
inline void reportFreeStack() {}
#endif

}  // namespace dos
