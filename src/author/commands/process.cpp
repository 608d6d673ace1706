#include "author/commands/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace author {

int runProgram(const std::vector<std::string>& arguments, std::string& error) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        error = "cannot run " + arguments[0] + ": " + std::strerror(spawned);
        return spawned == ENOENT ? kProgramNotFound : kProgramFailed;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "lost " + arguments[0] + ": " + std::strerror(errno);
            return kProgramFailed;
        }
    }
    if (!WIFEXITED(status)) {
        error = arguments[0] + " ended abnormally";
        return kProgramFailed;
    }
    return WEXITSTATUS(status);
}

}  // namespace author
