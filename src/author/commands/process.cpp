#include "author/commands/process.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "common/termination.h"

namespace author {

int runProgram(const std::vector<std::string>& arguments, std::string& error) {
    // A child the kernel ends with the tool, and that a signal ending the
    // tool ends first.
    int failure = 0;
    const pid_t child = common::startChild(arguments, failure);
    if (child < 0) {
        error = "cannot run " + arguments[0] + ": " + std::strerror(failure);
        return failure == ENOENT ? kProgramNotFound : kProgramFailed;
    }
    const int status = common::waitForChild(child);
    if (status < 0) {
        error = "lost " + arguments[0] + ": " + std::strerror(errno);
        return kProgramFailed;
    }
    if (!WIFEXITED(status)) {
        error = arguments[0] + " ended abnormally";
        return kProgramFailed;
    }
    return WEXITSTATUS(status);
}

}  // namespace author
