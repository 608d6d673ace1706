#include "common/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "common/termination.h"
#include "common/errno_text.h"

namespace common {
namespace {

// How often to pick another temporary name when one is already taken.
constexpr int kTemporaryNameAttempts = 16;
constexpr std::size_t kWriteBufferBytes = 256 * 1024;

// Makes a rename within `path`'s folder reach the disk. Filesystems that
// cannot flush a folder (EINVAL) keep their names by other means.
int flushFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int result = fsync(descriptor) == 0 || errno == EINVAL ? 0 : errno;
    close(descriptor);
    return result;
}

// The descriptor that a name of the program's own descriptors stands for:
// "-" and /dev/stdout for 1, /dev/stderr for 2, /dev/fd/N and
// /proc/self/fd/N for N; -1 for any other path.
int ownDescriptorNamed(const std::string& path) {
    if (path == "-" || path == "/dev/stdout") {
        return 1;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.size() > prefix.size() && path.size() <= prefix.size() + 6 && path.rfind(prefix, 0) == 0 &&
            path.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
            return std::stoi(path.substr(prefix.size()));
        }
    }
    return -1;
}

// How many links in a chain the kernel follows before it gives up (ELOOP).
constexpr int kMostLinksFollowed = 40;

// Where the chain of symbolic links at `path` leads (`path` itself when it
// is no link); a link to one of the program's own descriptors stops there.
bool followLinks(const std::string& path, std::string& target, int& failure) {
    target = path;
    for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
        struct stat status {};
        if (ownDescriptorNamed(target) >= 0 || lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return true;
        }
        std::error_code code;
        const std::filesystem::path link = std::filesystem::read_symlink(target, code);
        if (code) {
            failure = code.value();
            return false;
        }
        target = link.is_absolute() ? link.string() : (std::filesystem::path(target).parent_path() / link).string();
    }
    failure = ELOOP;
    return false;
}

// Flushing a pipe, a terminal or a device to a disk means nothing: those
// refuse it, and that is no failure.
bool flushedOrNothingToFlush(int descriptor) {
    return fsync(descriptor) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::seekable() const { return file_ != nullptr && seekable_; }

bool AtomicFile::openThrough(int descriptor, const std::string& path, bool regularFromStart, std::string& error) {
    FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int failure = errno;
        close(descriptor);
        error = "cannot write \"" + path + "\": " + describeErrno(failure);
        return false;
    }
    setvbuf(file, nullptr, _IOFBF, kWriteBufferBytes);
    file_ = file;
    path_ = path;
    targetPath_.clear();
    temporaryPath_.clear();
    writtenThrough_ = true;
    seekable_ = regularFromStart;
    return true;
}

int AtomicFile::descriptor() const { return file_ != nullptr ? fileno(file_) : -1; }

bool AtomicFile::setPermissions(mode_t mode, std::string& error) {
    if (file_ != nullptr && writtenThrough_) {
        return true;
    }
    if (file_ == nullptr || fchmod(fileno(file_), mode) != 0) {
        error = "cannot write \"" + path_ + "\": cannot set its permissions: " +
                describeErrno(file_ == nullptr ? EBADF : errno);
        return false;
    }
    return true;
}

bool AtomicFile::open(const std::string& path, std::string& error) {
    if (file_ != nullptr) {
        error = "cannot write \"" + path + "\": \"" + path_ + "\" is still being written";
        return false;
    }
    std::string target;
    int linkFailure = 0;
    if (!followLinks(path, target, linkFailure)) {
        error = "cannot write \"" + path + "\": " + describeErrno(linkFailure);
        return false;
    }
    if (const int own = ownDescriptorNamed(target); own >= 0) {
        // The program's own descriptor: written through a copy of it, from
        // where it stands; a header is filled in only on a regular file
        // that starts there.
        const int descriptor = fcntl(own, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            error = "cannot write \"" + path + "\": " + describeErrno(errno);
            return false;
        }
        struct stat status {};
        const int flags = fcntl(descriptor, F_GETFL);
        const bool regularFromStart = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && flags >= 0 &&
                                      (flags & O_APPEND) == 0 && lseek(descriptor, 0, SEEK_CUR) == 0;
        return openThrough(descriptor, path, regularFromStart, error);
    }
    if (struct stat status {}; stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) {
            error = "cannot write \"" + path + "\": it is a folder";
            return false;
        }
        // A device, a FIFO or a terminal: written into, as a shell writes
        // into it, never replaced.
        const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0) {
            error = "cannot write \"" + path + "\": " + describeErrno(errno);
            return false;
        }
        return openThrough(descriptor, path, false, error);
    }
    // What a killed run left beside this destination goes first.
    removeStaleTemporaryFiles(std::filesystem::path(target).parent_path());
    // The process id tells processes apart and the counter tells apart the
    // files within one process, on any thread.
    static std::atomic<uint64_t> nextSerial{0};
    int lastErrno = 0;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        std::string temporaryPath = target + ".tmp." + std::to_string(getpid()) + "." +
                                    std::to_string(nextSerial.fetch_add(1));
        // Registered before it is made: a signal between the two would
        // otherwise leave it. 0666 before the umask, as for any file the
        // user creates.
        registerTemporary(temporaryPath);
        const int descriptor =
            ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            lastErrno = errno;
            unregisterTemporary(temporaryPath);
            if (lastErrno == EEXIST) {
                continue;
            }
            break;
        }
        FILE* file = fdopen(descriptor, "wb");
        if (file != nullptr) {
            // Large writes let the kernel take the file's pages in larger
            // pieces: a WAV of a minute is 10 MB.
            setvbuf(file, nullptr, _IOFBF, kWriteBufferBytes);
        }
        if (file == nullptr) {
            lastErrno = errno;
            close(descriptor);
            unlink(temporaryPath.c_str());
            unregisterTemporary(temporaryPath);
            break;
        }
        file_ = file;
        path_ = path;
        targetPath_ = target;
        temporaryPath_ = std::move(temporaryPath);
        writtenThrough_ = false;
        seekable_ = true;
        return true;
    }
    error = "cannot write \"" + path + "\": cannot create a temporary file beside " +
            (target == path ? std::string("it") : "\"" + target + "\", which it links to") + ": " +
            describeErrno(lastErrno);
    return false;
}

bool AtomicFile::commit(std::string& error) {
    if (file_ == nullptr) {
        error = "cannot commit a file: none is open";
        return false;
    }
    if (writtenThrough_) {
        const bool flushFailed = fflush(file_) != 0 || !flushedOrNothingToFlush(fileno(file_));
        const int flushErrno = errno;
        const bool streamFailed = ferror(file_) != 0;
        const bool closeFailed = fclose(file_) != 0;
        const int closeErrno = errno;
        file_ = nullptr;
        if (flushFailed || closeFailed || streamFailed) {
            error = "cannot write \"" + path_ + "\": " +
                    describeErrno(flushFailed ? flushErrno : closeFailed ? closeErrno : EIO);
            return false;
        }
        return true;
    }
    // A failure to flush or close (a full disk, say) means the file is
    // incomplete even when every write before it succeeded. The error
    // indicator also catches a write that failed earlier, which has no
    // errno left to report.
    // fsync makes the data reach the disk before the rename makes it the
    // destination, so a power cut leaves the old file or the new one.
    const bool flushFailed = fflush(file_) != 0 || fsync(fileno(file_)) != 0;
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
    if (failure == 0 && rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        failure = errno;
    }
    unregisterTemporary(temporaryPath_);
    if (failure != 0) {
        unlink(temporaryPath_.c_str());
        error = "cannot write \"" + path_ + "\": " + describeErrno(failure);
        return false;
    }
    // The file is in place; until its folder reaches the disk a power cut
    // may still lose the new name, so that is a failure to say.
    if (const int folderFailure = flushFolderOf(targetPath_); folderFailure != 0) {
        error = "wrote \"" + path_ + "\", but its folder could not be flushed to the disk: " +
                describeErrno(folderFailure);
        return false;
    }
    return true;
}

void AtomicFile::discard() {
    if (file_ != nullptr) {
        fclose(file_);
        file_ = nullptr;
        if (!writtenThrough_) {
            unlink(temporaryPath_.c_str());
            unregisterTemporary(temporaryPath_);
        }
    }
}

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    AtomicFile file;
    if (!file.open(path, error)) {
        return false;
    }
    // An empty file has no bytes to hand fwrite (an empty span's data may be null).
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
        const int failure = errno;
        file.discard();
        error = "cannot write \"" + path + "\": " + describeErrno(failure);
        return false;
    }
    return file.commit(error);
}

}  // namespace common
