#pragma once

#include <string>
#include <vector>

namespace author {

// What runProgram returns, with a message, when the program did not run to
// an exit code of its own: not on the PATH at all (the caller can say what
// to install), or any other failure.
constexpr int kProgramNotFound = -2;
constexpr int kProgramFailed = -1;

// Runs a program with these arguments (no shell in between) and waits for
// it; returns its exit code, or one of the negative values above.
int runProgram(const std::vector<std::string>& arguments, std::string& error);

}  // namespace author
