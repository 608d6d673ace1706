#include "common/termination.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace common {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::string> temporaries;
    std::vector<pid_t> children;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

#if !defined(__EMSCRIPTEN__)
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr auto kChildGrace = std::chrono::seconds(2);
constexpr auto kSecondLook = std::chrono::milliseconds(20);

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : kEndingSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

// Ends the children: TERM, then up to the grace period for them to go, then
// KILL for any still there.
void endChildren(const std::vector<pid_t>& children) {
    for (const pid_t child : children) {
        kill(child, SIGTERM);
    }
    const auto deadline = std::chrono::steady_clock::now() + kChildGrace;
    std::vector<pid_t> left = children;
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::erase_if(left, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) == child; });
        if (!left.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    for (const pid_t child : left) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

// In a child just forked from `parent`: the kernel ends it with the parent
// (TERM, not KILL: a player in a terminal puts the terminal back as it
// goes), and the ending signals end it as they would any program. A child
// whose parent is already gone leaves at once. Async-signal-safe.
void tieToParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(127);
    }
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void watch() {
    const sigset_t set = endingSignals();
    int signalNumber = 0;
    while (sigwait(&set, &signalNumber) != 0) {
    }
    Registry& state = registry();
    // The lock is kept to the end: the program stops registering here.
    state.lock.lock();
    endChildren(state.children);
    // The rest of the program goes on until the exit: it may be making a
    // file in a registered folder, or the folder itself, as the signal comes
    // (it waits at its next registration). So a folder not gone at once is
    // removed again, and after a pause everything is looked at once more.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass > 0) {
            std::this_thread::sleep_for(kSecondLook);
        }
        for (const std::string& path : state.temporaries) {
            for (int attempt = 0; attempt < 50; ++attempt) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
                if (!std::filesystem::exists(path, ignored)) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }
    _exit(128 + signalNumber);
}
#endif

}  // namespace

#if !defined(__EMSCRIPTEN__)
void endCleanlyOnSignals() {
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(watch).detach();
}
#endif

void registerTemporary(const std::string& path) {
    const std::lock_guard<std::mutex> guard(registry().lock);
    registry().temporaries.push_back(path);
}

void unregisterTemporary(const std::string& path) {
    const std::lock_guard<std::mutex> guard(registry().lock);
    std::vector<std::string>& temporaries = registry().temporaries;
    const auto found = std::find(temporaries.rbegin(), temporaries.rend(), path);
    if (found != temporaries.rend()) {
        temporaries.erase(std::next(found).base());
    }
}

#if !defined(__EMSCRIPTEN__)
pid_t startChild(const std::vector<std::string>& arguments, int& failure) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The child tells its parent why exec failed through a pipe that exec
    // closes; a successful exec leaves it empty.
    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0) {
        failure = errno;
        return -1;
    }
    const pid_t parent = getpid();
    const std::lock_guard<std::mutex> guard(registry().lock);
    const pid_t child = fork();
    if (child < 0) {
        failure = errno;
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here to exec.
        tieToParent(parent);
        execvp(argv[0], argv.data());
        const int execErrno = errno;
        [[maybe_unused]] const ssize_t written = write(report[1], &execErrno, sizeof execErrno);
        _exit(127);
    }
    close(report[1]);
    int execErrno = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &execErrno, sizeof execErrno);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof execErrno)) {
        waitpid(child, nullptr, 0);
        failure = execErrno;
        return -1;
    }
    registry().children.push_back(child);
    return child;
}

pid_t forkChild(int& failure) {
    const pid_t parent = getpid();
    // Forked with the registry's lock held, so the watcher cannot be ending
    // children as this one starts; each side leaves the lock in its own copy.
    const std::lock_guard<std::mutex> guard(registry().lock);
    const pid_t child = fork();
    if (child < 0) {
        failure = errno;
        return -1;
    }
    if (child == 0) {
        tieToParent(parent);
        return 0;
    }
    registry().children.push_back(child);
    return child;
}

#endif

namespace {

// Whether `folder` (with `what`) is looked at for the first time in this run.
bool firstLook(const std::filesystem::path& folder, const std::string& what) {
    static std::mutex seenLock;
    static std::vector<std::string> seen;
    const std::lock_guard<std::mutex> guard(seenLock);
    const std::string key = folder.string() + '\0' + what;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
        return false;
    }
    seen.push_back(key);
    return true;
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether the process `digits` names is gone (and so is not this one).
bool processGone(const std::string& digits) {
    const pid_t owner = static_cast<pid_t>(std::stol(digits));
    return owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH;
}

// Removes each entry of `folder` whose name `staleOwner` gives the digits
// of a process in, when that process is gone.
template <typename Owner>
void removeEntriesOfGoneProcesses(const std::filesystem::path& folder, Owner staleOwner) {
    std::error_code code;
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    for (std::filesystem::directory_iterator entry(where, code), end; !code && entry != end; entry.increment(code)) {
        const std::string digits = staleOwner(entry->path().filename().string());
        if (allDigits(digits) && processGone(digits)) {
            std::error_code ignored;
            std::filesystem::remove_all(entry->path(), ignored);
        }
    }
}

}  // namespace

void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix) {
    if (!firstLook(folder, prefix)) {
        return;
    }
    removeEntriesOfGoneProcesses(folder, [&prefix](const std::string& name) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            return std::string();
        }
        const std::size_t dot = name.find('.', prefix.size());
        return dot == std::string::npos ? std::string() : name.substr(prefix.size(), dot - prefix.size());
    });
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
    if (!firstLook(folder, ".tmp.")) {
        return;
    }
    // "<name>.tmp.<pid>.<n>", or "<name>.tmp.<pid>.<n>.<extension>".
    removeEntriesOfGoneProcesses(folder, [](const std::string& name) {
        const std::size_t marker = name.rfind(".tmp.");
        if (marker == std::string::npos || marker == 0) {
            return std::string();
        }
        const std::size_t pidStart = marker + 5;
        const std::size_t pidEnd = name.find('.', pidStart);
        if (pidEnd == std::string::npos) {
            return std::string();
        }
        const std::size_t serialEnd = name.find('.', pidEnd + 1);
        const std::string serial = name.substr(pidEnd + 1, serialEnd == std::string::npos ? std::string::npos
                                                                                           : serialEnd - pidEnd - 1);
        const bool extensionOnly = serialEnd == std::string::npos || name.find('.', serialEnd + 1) == std::string::npos;
        return allDigits(serial) && extensionOnly ? name.substr(pidStart, pidEnd - pidStart) : std::string();
    });
}

#if !defined(__EMSCRIPTEN__)
int waitForChild(pid_t child) {
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const int waitErrno = errno;
    {
        const std::lock_guard<std::mutex> guard(registry().lock);
        std::erase(registry().children, child);
    }
    if (waited < 0) {
        errno = waitErrno;
        return -1;
    }
    return status;
}

#endif

}  // namespace common
