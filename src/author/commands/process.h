#pragma once

#include <string>
#include <vector>

namespace author {

// Runs a program with these arguments (no shell in between) and waits for
// it; returns its exit code, or -1 with a message when it could not run.
int runProgram(const std::vector<std::string>& arguments, std::string& error);

}  // namespace author
