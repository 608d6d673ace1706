#pragma once

// Every mutable global of the player lives in one section, so that the
// program loader can zero it before each run (as DOS zeroes a program's
// uninitialised data) and the emulated PC can map it into the program's data
// segment, where the music driver and the BIOS see it in place.
#define TEXTSHOW_STATE [[gnu::section("textshow_state")]]
