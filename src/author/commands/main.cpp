// textshow-author: makes a presentation from a person's own art, font and
// song, by writing them into a copy of the textshow player, and reads
// presentations back.

#include "author/commands/command_line.h"

int main(int argc, char** argv) { return author::runCommandLine(argc, argv); }
