/*
 * Fills a gallery page's download folders and renders the list that links to them. The players are
 * looked up once by downloadPlayers and passed to writeDownloads for each page, which writes the
 * art, the Linux program, the DOS archive and the song in that order and appends a Download for
 * each one written. That vector is what downloadsHtml turns into the page's list. The first
 * failure ends the page with `error` set, while a DOS copy that cannot be offered only adds a
 * warning.
 */
#include "author/commands/web_downloads.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <system_error>

#include "author/commands/gallery_names.h"
#include "author/commands/presentation_inputs.h"
#include "author/commands/web_page_parts.h"
#include "author/executables/dos_bundle.h"
#include "author/executables/dos_executable.h"
#include "author/executables/executable_block.h"
#include "author/songs/song_check.h"
#include "common/atomic_file.h"
#include "common/block_assembly.h"
#include "common/file_reading.h"
#include "common/zip_archive.h"
#include "formats/block_extension.h"
#include "formats/block_layout.h"

namespace author {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDosDriverFile = "TEXTFM.COM";
// Not TEXTSHOW.BAT: DOS runs TEXTSHOW.EXE before a batch file of the same
// name, which would play the presentation without its driver.
constexpr const char* kDosBatchFile = "SHOW.BAT";

// Units are decimal, not 1024-based: 999 gives "999 bytes", 1234 gives "1 KB" and 2560000 gives
// "2.6 MB".
std::string sizeText(uint64_t bytes) {
    char text[32];
    if (bytes < 1000) {
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    } else if (bytes < 1000 * 1000) {
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1000);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1000 * 1000));
    }
    return text;
}

// Makes downloads/PAGE/KIND/ and says where `fileName` goes in it.
bool placeFor(const fs::path& folder, const std::string& page, const char* kind, const std::string& fileName,
              fs::path& path, std::string& href, std::string& error) {
    const std::string relative = "downloads/" + page + "/" + kind;
    std::error_code code;
    fs::create_directories(folder / relative, code);
    if (code) {
        error = "\"" + (folder / relative).string() + "\": " + code.message();
        return false;
    }
    // The path is built from the link itself, so the two cannot drift apart. Only this name is
    // made safe for an address; the caller keeps the original one in Download::fileName.
    href = relative + "/" + addressSafeName(fileName);
    path = folder / href;
    return true;
}

// Writes bytes already in memory and records them in `downloads` only after the write succeeded,
// so the page never links to a file that failed here.
bool writeBytes(const fs::path& folder, const std::string& page, const char* kind, const std::string& label,
                const std::string& fileName, std::span<const uint8_t> bytes, std::vector<Download>& downloads,
                std::string& error) {
    fs::path path;
    std::string href;
    if (!placeFor(folder, page, kind, fileName, path, href, error) ||
        !common::writeFileAtomically(path.string(), bytes, error)) {
        return false;
    }
    downloads.push_back({label, href, fileName, bytes.size()});
    return true;
}

// The DOS player with `presentation`, through a file beside the archive
// that is removed again.
bool dosPlayerBytes(const DownloadPlayers& players, const common::ExtendedBlock& presentation,
                    const fs::path& scratch, std::vector<uint8_t>& bytes, std::string& error) {
    // The player is built on disk and read back, since writeExecutableWithBlock writes to a path
    // and the archive needs bytes. The removal below runs whether or not this worked, and its own
    // failure does not change the result.
    const bool made = writeExecutableWithBlock(players.dosTemplate, presentation, scratch.string(), error) &&
                      readWholeFile(scratch, bytes, error);
    std::error_code ignored;
    fs::remove(scratch, ignored);
    return made;
}

// A presentation without a valid tall screen extension is never too tall, and one of exactly
// kDosMostTallRows rows still fits.
bool tooTallForDos(const common::ExtendedBlock& presentation) {
    formats::extension::TallScreen tall;
    return common::readExtension(presentation.extension, tall) == formats::extension::Check::Valid &&
           tall.rows > kDosMostTallRows;
}

}  // namespace

DownloadPlayers downloadPlayers(const std::string& hostTemplate, std::vector<std::string>& warnings) {
    DownloadPlayers players;
    players.hostTemplate = hostTemplate;
    const std::string dosTemplate = defaultDosTemplatePath();
    std::string error;
    // dosTemplate is set only once the driver has been read, so writeDownloads can test
    // dosTemplate alone to know that both are there.
    if (readWholeFile(fs::path(dosTemplate).parent_path() / kDosDriverFile, players.dosDriver, error)) {
        players.dosTemplate = dosTemplate;
    } else {
        warnings.push_back("the pages offer no DOS copy: " + error +
                           " (this tool was built without the DOS player, or it was moved)");
    }
    return players;
}

bool writeDownloads(const fs::path& folder, const DownloadSources& sources, const common::ExtendedBlock& presentation,
                    const DownloadPlayers& players, std::vector<Download>& downloads,
                    std::vector<std::string>& warnings, std::string& error) {
    const std::string& page = sources.page;
    // The programs go by the art's name, its extension kept apart
    // ("bs-alove-xb"): a program named .xb would pass for art.
    std::string programName = sources.caption;
    std::ranges::replace(programName, '.', '-');
    if (!sources.artPath.empty()) {
        std::vector<uint8_t> art;
        const std::string name = fs::path(sources.artPath).filename().string();
        if (!readWholeFile(sources.artPath, art, error) ||
            !writeBytes(folder, page, "art", "The art, " + name, name, art, downloads, error)) {
            return false;
        }
    }
    // This program is written straight to its place rather than through writeBytes, so its size is
    // taken from the finished file.
    fs::path linux;
    std::string href;
    if (!placeFor(folder, page, "linux", programName, linux, href, error) ||
        !writeExecutableWithBlock(players.hostTemplate, presentation, linux.string(), error)) {
        return false;
    }
    std::error_code code;
    downloads.push_back({"For Linux", href, programName, fs::file_size(linux, code)});

    // The height matters only when there is a DOS player: without one, downloadPlayers has already
    // warned once for the whole gallery, and no page adds its own warning.
    if (!players.dosTemplate.empty() && tooTallForDos(presentation)) {
        warnings.push_back("\"" + page + "\" has no DOS copy: the DOS player holds at most " +
                           common::withThousands(kDosMostTallRows) + " rows");
    } else if (!players.dosTemplate.empty()) {
        std::vector<uint8_t> player;
        std::vector<uint8_t> archive;
        // The name given here must match the player's entry in the archive below, as the batch
        // file starts the player by it.
        const std::string batchText = dosBatchText("TEXTSHOW.EXE");
        const std::vector<uint8_t> batch(batchText.begin(), batchText.end());
        // The scratch file's leading dot keeps it clear of the pages' names. Its one name serves
        // every page because pages are written one after another and each removes it.
        if (!dosPlayerBytes(players, presentation, folder / ".textshow-dos.exe", player, error) ||
            !common::zipArchiveOf({{"TEXTSHOW.EXE", player}, {kDosDriverFile, players.dosDriver}, {kDosBatchFile, batch}},
                                  archive, error) ||
            !writeBytes(folder, page, "dos", std::string("For DOS, with its FM driver (run ") + kDosBatchFile + ")",
                        programName + ".zip", archive, downloads, error)) {
            return false;
        }
    }

    if (sources.hasSong) {
        // The music area has a fixed size whatever the song's length, so this is a view of all of
        // it, and songExtent then tells how many leading bytes to save.
        const std::span<const uint8_t> area =
            std::span<const uint8_t>(presentation.block).subspan(formats::kMusicAreaOffset, formats::kMusicAreaSize);
        // A song file named "tune" is saved as "tune.cmf"; without a song name, the art
        // "bs-alove.xb" gives "bs-alove-xb.cmf".
        const std::string name = (sources.songName.empty() ? programName : sources.songName) + ".cmf";
        if (!writeBytes(folder, page, "song", "The song, " + name, name, area.first(songExtent(area)), downloads,
                        error)) {
            return false;
        }
    }
    return true;
}

// The link uses the address-safe path while the download attribute carries the original file name,
// so the browser saves the file under that. Names and labels are escaped because they come from
// the files given.
std::string downloadsHtml(const std::vector<Download>& downloads) {
    std::string html = "<nav id=\"downloads\"><details><summary>Downloads</summary><ul>\n";
    for (const Download& download : downloads) {
        html += "<li><a href=\"" + htmlEscaped(download.href) + "\" download=\"" + htmlEscaped(download.fileName) +
                "\">" + htmlEscaped(download.label) + "</a> (" + sizeText(download.bytes) + ")</li>\n";
    }
    return html + "</ul></details></nav>";
}

}  // namespace author
