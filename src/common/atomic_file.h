#pragma once

// A file that appears at its destination complete or not at all. It is
// written as a temporary file in the destination's folder and renamed over
// the destination by commit(), so a reader never sees a half-written file
// and a failure leaves nothing behind. commit() makes the file's data reach
// the disk before the rename and the rename reach it after, so a file
// reported as written survives a power cut. The temporary is named after
// the destination, the process id and a counter shared by every thread:
// "<path>.tmp.<pid>.<counter>".
//
// What is at the destination is respected for what it is:
// - a symbolic link is followed (through any chain of links), and the file
//   it names is the one replaced, so the link stays a link;
// - a destination that is not a regular file (a device such as /dev/null,
//   a FIFO, a terminal) is written straight through, as a shell's
//   redirection writes it, never replaced by a regular file;
// - "-", /dev/stdout, /dev/stderr and /dev/fd/N (or /proc/self/fd/N) write
//   through the program's own descriptor, wherever it leads.
// Such a destination cannot be taken back: a failure leaves in it what was
// written so far.

#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#include <span>
#include <string>
#include <string_view>

namespace common {

class AtomicFile {
public:
    AtomicFile() = default;
    // Discards the file unless commit() or discard() has been called.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates a new, empty temporary file beside `path` (or beside the file
    // a link at `path` names) that commit() will rename into place, or opens
    // a destination that is written straight through. Returns false and
    // sets `error` if it cannot, or a file is already open.
    bool open(const std::string& path, std::string& error);

    // The temporary file to write to; null when none is open.
    FILE* file() const { return file_; }
    // Its descriptor, for writes at offsets (pwrite) by a writer that does
    // not also write through file(); -1 when none is open.
    int descriptor() const;
    // Gives the file these permission bits. Returns false, with `error`
    // naming the destination, if it cannot. A destination written straight
    // through keeps its own: they are not this program's to change.
    bool setPermissions(mode_t mode, std::string& error);
    // Whether the file can be written at any offset as it is written (a
    // header filled in at the end): a new file can; a pipe or a terminal
    // cannot, and a descriptor handed down is not taken to start at 0.
    bool seekable() const;
    // Whether the destination is written straight through, not replaced.
    bool writtenThrough() const { return writtenThrough_; }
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
    bool openThrough(int descriptor, const std::string& path, bool regularFromStart, std::string& error);

    std::string path_;
    std::string temporaryPath_;
    std::string targetPath_;  // the file replaced: path_, or where its links lead
    FILE* file_ = nullptr;
    bool writtenThrough_ = false;
    bool seekable_ = false;
};

// Writes `bytes` to `path` through an AtomicFile. Returns false and sets
// `error` naming the path when it cannot.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
// The same for a text.
inline bool writeFileAtomically(const std::string& path, std::string_view text, std::string& error) {
    return writeFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

}  // namespace common
