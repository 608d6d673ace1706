#pragma once

// textshow-author's command line: a command and its options, --help on
// every command, --version.

namespace author {

// textshow-author's version, as --version tells it.
const char* versionText();

// Reads the command line, runs the command it names and returns the
// process's exit code.
int runCommandLine(int argc, char** argv);

}  // namespace author
