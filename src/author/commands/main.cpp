// textshow-author: makes a presentation from a person's own art, font and
// song, by writing them into a copy of the textshow player, and reads
// presentations back.

#include "author/commands/command_line.h"
#include "common/termination.h"

int main(int argc, char** argv) {
    // INT, TERM and HUP end the tool with nothing left behind: its
    // temporary files and folders removed, ffmpeg or the player it started
    // ended, every earlier output as it was.
    common::endCleanlyOnSignals();
    return author::runCommandLine(argc, argv);
}
