#include "common/staged_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <system_error>

#include "common/termination.h"
#include "common/errno_text.h"

namespace common {

namespace {

std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

}  // namespace

StagedFolder::~StagedFolder() {
    if (!staging_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(staging_, ignored);
        unregisterTemporary(staging_.string());
    }
}

bool StagedFolder::open(const std::string& destination, std::string& error) {
    destination_ = std::filesystem::path(destination);
    // "page/" names the folder "page": the staging folder goes beside it.
    if (destination_.filename().empty()) {
        destination_ = destination_.parent_path();
    }
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(destination_, code);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        error = "cannot write " + quoted(destination_) + ": it is not a folder";
        return false;
    }
    std::filesystem::path parent = destination_.parent_path();
    if (parent.empty()) {
        parent = ".";
    }
    if (!std::filesystem::is_directory(parent, code)) {
        error = "cannot write " + quoted(destination_) + ": the folder " + quoted(parent) + " does not exist";
        return false;
    }
    removeStaleTemporaries(parent, "." + destination_.filename().string() + ".staged.");
    static std::atomic<uint64_t> nextSerial{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path staging =
            parent / ("." + destination_.filename().string() + ".staged." + std::to_string(getpid()) + "." +
                      std::to_string(nextSerial.fetch_add(1)));
        // Registered before it is made: a signal between the two would
        // otherwise leave it.
        registerTemporary(staging.string());
        if (mkdir(staging.c_str(), 0777) == 0) {
            staging_ = staging;
            return true;
        }
        unregisterTemporary(staging.string());
        if (errno != EEXIST) {
            error = "cannot write " + quoted(destination_) + ": cannot make a folder beside it: " + describeErrno(errno);
            return false;
        }
    }
    error = "cannot write " + quoted(destination_) + ": cannot make a folder beside it";
    return false;
}

bool StagedFolder::commit(std::string& error) {
    if (staging_.empty()) {
        error = "cannot put a folder in place: none is staged";
        return false;
    }
    const std::filesystem::path staged = staging_;
    if (rename(staged.c_str(), destination_.c_str()) == 0) {
        // There was nothing there (or an empty folder, which rename replaces).
        unregisterTemporary(staged.string());
        staging_.clear();
        return true;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) {
        error = "cannot write " + quoted(destination_) + ": " + describeErrno(errno);
        return false;
    }
    // The two names exchanged in one step: the destination is the new folder
    // and the staging name holds the old one, removed after.
    if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            error = "cannot write " + quoted(destination_) + ": " + describeErrno(errno);
            return false;
        }
        // A filesystem without the exchange: the old folder moved aside,
        // then the new one in, and the old one back if that fails.
        std::filesystem::path aside = staged;
        aside += ".old";
        if (rename(destination_.c_str(), aside.c_str()) != 0) {
            error = "cannot write " + quoted(destination_) + ": " + describeErrno(errno);
            return false;
        }
        if (rename(staged.c_str(), destination_.c_str()) != 0) {
            const int failure = errno;
            rename(aside.c_str(), destination_.c_str());
            error = "cannot write " + quoted(destination_) + ": " + describeErrno(failure);
            return false;
        }
        unregisterTemporary(staged.string());
        staging_ = aside;
        registerTemporary(staging_.string());
    }
    // The staging name now holds the old folder: the destructor's removal
    // of it is what is left.
    std::error_code ignored;
    std::filesystem::remove_all(staging_, ignored);
    unregisterTemporary(staging_.string());
    staging_.clear();
    return true;
}

bool isAbsentOrEmpty(const std::filesystem::path& folder) {
    std::error_code code;
    return !std::filesystem::exists(folder, code) || std::filesystem::is_empty(folder, code);
}

}  // namespace common
