#pragma once

// A file that appears at its destination complete or not at all. It is
// written as a temporary file in the destination's folder and renamed over
// the destination by commit(), so a reader never sees a half-written file
// and a failure leaves nothing behind. commit() makes the file's data reach
// the disk before the rename and the rename reach it after, so a file
// reported as written survives a power cut. The temporary is named after
// the destination, the process id and a counter shared by every thread:
// "<path>.tmp.<pid>.<counter>".

#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#include <span>
#include <string>

namespace common {

class AtomicFile {
public:
    AtomicFile() = default;
    // Discards the file unless commit() or discard() has been called.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates a new, empty temporary file beside `path` that commit() will
    // rename to `path`. Returns false and sets `error` if it cannot be made
    // or a file is already open.
    bool open(const std::string& path, std::string& error);

    // The temporary file to write to; null when none is open.
    FILE* file() const { return file_; }
    // Its descriptor, for writes at offsets (pwrite) by a writer that does
    // not also write through file(); -1 when none is open.
    int descriptor() const;
    // Gives the file these permission bits. Returns false, with `error`
    // naming the destination, if it cannot.
    bool setPermissions(mode_t mode, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // The destination given to the last open().
    const std::string& path() const { return path_; }

    // Flushes the file to the disk, closes it, renames it into place and
    // flushes its folder. On failure (a write error, a full disk, a rename
    // refused) removes the temporary and returns false with `error` naming
    // the destination. Either way the file is closed.
    bool commit(std::string& error);

    // Closes and removes the temporary file, if one is open.
    void discard();

private:
    std::string path_;
    std::string temporaryPath_;
    FILE* file_ = nullptr;
};

// Writes `bytes` to `path` through an AtomicFile. Returns false and sets
// `error` naming the path when it cannot.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace common
