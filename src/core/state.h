#pragma once

// Every mutable global of the player lives in one section, so that the
// program loader can zero it before each run (as DOS zeroes a program's
// uninitialised data) and the emulated PC can map it into the program's data
// segment, where the music driver and the BIOS see it in place.
#define TEXTSHOW_STATE [[gnu::section("textshow_state")]]

// State the emulated PC must not show to the machine: values that are host
// addresses (a procedure to call), which would otherwise be readable through
// the data segment and make what a program sees depend on where the host
// loaded it. Zeroed before each run like the rest, but not mapped.
#define TEXTSHOW_PRIVATE_STATE [[gnu::section("textshow_private")]]
