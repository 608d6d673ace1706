#pragma once

// The textshow-author commands. Each takes the arguments after its name and
// returns the process's exit code, having said what went wrong on stderr.

#include <string>
#include <vector>

namespace author {

int runBuild(const std::vector<std::string>& arguments);
int runExtract(const std::vector<std::string>& arguments);
int runInfo(const std::vector<std::string>& arguments);
int runPlay(const std::vector<std::string>& arguments);
int runRender(const std::vector<std::string>& arguments);
int runMidiToCmf(const std::vector<std::string>& arguments);
int runWeb(const std::vector<std::string>& arguments);

// Exit codes.
constexpr int kExitUsage = 2;   // bad command line
constexpr int kExitInput = 3;   // an input could not be read or was refused
constexpr int kExitOutput = 4;  // an output could not be written

void reportError(const std::string& message);
void reportWarnings(const std::vector<std::string>& warnings);

}  // namespace author
