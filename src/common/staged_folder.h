#pragma once

// A folder of outputs that appears at its destination complete or not at
// all, as AtomicFile does for one file: its files are written into a
// staging folder beside the destination, and commit() puts the staging
// folder in the destination's place in one step (an exchange of the two
// names, where the filesystem has one; else two renames), then removes the
// folder it replaced. Until then the destination is what it was; a failure
// or an early end removes the staging folder. Staging folders are named
// ".<name>.staged.<pid>.<counter>" beside the destination, so a later run
// knows one left by a process that was killed.

#include <filesystem>
#include <string>

namespace common {

class StagedFolder {
public:
    StagedFolder() = default;
    // Removes the staging folder unless commit() put it in place.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Makes an empty staging folder beside `destination`, which must be a
    // folder or not exist. Returns false with `error` saying why if it
    // cannot.
    bool open(const std::string& destination, std::string& error);

    // The folder to write the outputs into.
    const std::filesystem::path& path() const { return staging_; }

    // Puts the staging folder in the destination's place and removes what
    // was there. Returns false with `error` if it cannot; the destination is
    // then as it was.
    bool commit(std::string& error);

private:
    std::filesystem::path destination_;
    std::filesystem::path staging_;
};

// Whether there is nothing at `folder`, or an empty folder: a folder of
// files may be a person's, which only a caller that knows its own outputs
// (a page, by its textshow.wasm) replaces whole.
bool isAbsentOrEmpty(const std::filesystem::path& folder);

}  // namespace common
