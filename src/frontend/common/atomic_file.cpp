#include "frontend/common/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace frontend {
namespace {

// How often to pick another temporary name when one is already taken.
constexpr int kTemporaryNameAttempts = 16;

std::string describeErrno(int errorNumber) {
    return std::error_code(errorNumber, std::generic_category()).message();
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const std::string& path, std::string& error) {
    if (file_ != nullptr) {
        error = "cannot write \"" + path + "\": \"" + path_ + "\" is still being written";
        return false;
    }
    // The process id tells processes apart and the counter tells apart the
    // files within one process, on any thread.
    static std::atomic<uint64_t> nextSerial{0};
    int lastErrno = 0;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        std::string temporaryPath = path + ".tmp." + std::to_string(getpid()) + "." +
                                    std::to_string(nextSerial.fetch_add(1));
        // 0666 before the umask, as for any file the user creates.
        const int descriptor =
            ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            lastErrno = errno;
            if (lastErrno == EEXIST) {
                continue;
            }
            break;
        }
        FILE* file = fdopen(descriptor, "wb");
        if (file == nullptr) {
            lastErrno = errno;
            close(descriptor);
            unlink(temporaryPath.c_str());
            break;
        }
        file_ = file;
        path_ = path;
        temporaryPath_ = std::move(temporaryPath);
        return true;
    }
    error = "cannot write \"" + path + "\": cannot create a temporary file beside it: " +
            describeErrno(lastErrno);
    return false;
}

bool AtomicFile::commit(std::string& error) {
    if (file_ == nullptr) {
        error = "cannot commit a file: none is open";
        return false;
    }
    // A failure to flush or close (a full disk, say) means the file is
    // incomplete even when every write before it succeeded. The error
    // indicator also catches a write that failed earlier, which has no
    // errno left to report.
    const bool flushFailed = fflush(file_) != 0;
    const int flushErrno = errno;
    const bool streamFailed = ferror(file_) != 0;
    const bool closeFailed = fclose(file_) != 0;
    const int closeErrno = errno;
    file_ = nullptr;
    int failure = 0;
    if (flushFailed) {
        failure = flushErrno;
    } else if (closeFailed) {
        failure = closeErrno;
    } else if (streamFailed) {
        failure = EIO;
    }
    // rename replaces any earlier file at the destination in one step.
    // There is no fsync: the rename is there so that no reader sees a
    // partial file, and surviving a power cut is not worth a disk flush per
    // file (the headless front end writes a screenshot per frame).
    if (failure == 0 && rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        unlink(temporaryPath_.c_str());
        error = "cannot write \"" + path_ + "\": " + describeErrno(failure);
        return false;
    }
    return true;
}

void AtomicFile::discard() {
    if (file_ != nullptr) {
        fclose(file_);
        file_ = nullptr;
        unlink(temporaryPath_.c_str());
    }
}

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    AtomicFile file;
    if (!file.open(path, error)) {
        return false;
    }
    if (fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
        file.discard();
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return file.commit(error);
}

}  // namespace frontend
