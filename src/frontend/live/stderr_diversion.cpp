/*
 * Points file descriptor 2 at /dev/null or a temporary file in the constructor and restores the
 * saved duplicate in the destructor, so writes that bypass stdio are caught too. A
 * savedDescriptor_ of -1 means there is nothing to restore.
 */
#include "frontend/live/stderr_diversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace frontend {

StandardErrorDiversion::StandardErrorDiversion(Keep keep) : keep_(keep) {
    std::fflush(stderr);
    savedDescriptor_ = dup(STDERR_FILENO);
    if (savedDescriptor_ < 0) {
        return;
    }
    int target = -1;
    if (keep_ == Keep::OurLines) {
        held_ = std::tmpfile();
        target = held_ != nullptr ? fileno(held_) : -1;
    } else {
        target = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    if (target < 0 || dup2(target, STDERR_FILENO) < 0) {
        close(savedDescriptor_);
        savedDescriptor_ = -1;
    }
    // Descriptor 2 is its own reference to /dev/null by now. The temporary file's descriptor
    // belongs to held_, which the destructor still reads.
    if (keep_ == Keep::Nothing && target >= 0) {
        close(target);
    }
}

StandardErrorDiversion::~StandardErrorDiversion() {
    if (savedDescriptor_ < 0) {
        if (held_ != nullptr) {
            std::fclose(held_);
        }
        return;
    }
    // Text still buffered must go to the diverted target before the descriptor changes back.
    std::fflush(stderr);
    dup2(savedDescriptor_, STDERR_FILENO);
    close(savedDescriptor_);
    if (held_ == nullptr) {
        return;
    }
    std::rewind(held_);
    char line[1024];
    bool ours = false;
    bool lineStart = true;
    while (std::fgets(line, sizeof line, held_) != nullptr) {
        // A line longer than 1023 characters comes in pieces; the later ones follow the verdict on
        // the first.
        if (lineStart) {
            ours = std::strncmp(line, "textshow", 8) == 0;
        }
        if (ours) {
            std::fputs(line, stderr);
        }
        lineStart = std::strchr(line, '\n') != nullptr;
    }
    std::fclose(held_);
}

}  // namespace frontend
