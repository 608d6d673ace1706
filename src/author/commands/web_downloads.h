#pragma once

// What a gallery's page offers to take away: the art file as it was given,
// the presentation for Linux (the host player with its block, as build
// writes it), the DOS player with its FM driver and a batch file that
// loads the driver and plays it, as one .zip, and the song as the
// presentation holds it. Each lies in a folder of its own kind under
// downloads/PAGE/, so no two can share a name, whatever the art is called.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/block_assembly.h"

namespace author {

// The players the downloads are made from, read once for the gallery.
struct DownloadPlayers {
    std::string hostTemplate;
    // Empty when this tool was built without the DOS player (a warning
    // says so, once).
    std::string dosTemplate;
    std::vector<uint8_t> dosDriver;
};

// The DOS player and its driver beside this tool; a warning when missing.
DownloadPlayers downloadPlayers(const std::string& hostTemplate, std::vector<std::string>& warnings);

struct DownloadSources {
    std::string page;      // the page's name (see gallery_names.h)
    std::string caption;   // the file's own name, which the programs are saved as
    std::string artPath;   // empty for a presentation given as one
    std::string songName;  // the song's file name without extension; empty: the programs'
    bool hasSong = false;
};

struct Download {
    std::string label;
    std::string href;      // from the gallery's folder
    std::string fileName;  // the name it is saved as
    uint64_t bytes = 0;
};

// Writes the downloads of `presentation` into `folder` (the gallery's),
// and says what it wrote. A presentation too tall for the DOS player has
// no DOS copy (a warning says why).
bool writeDownloads(const std::filesystem::path& folder, const DownloadSources& sources,
                    const common::ExtendedBlock& presentation, const DownloadPlayers& players,
                    std::vector<Download>& downloads, std::vector<std::string>& warnings, std::string& error);

// The page's list of downloads.
std::string downloadsHtml(const std::vector<Download>& downloads);

}  // namespace author
