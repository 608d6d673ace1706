// textshow-author web --gallery: one folder for a whole art pack, a grid of
// thumbnails linking to a page a presentation, all sharing one player. A
// file of the pack that is no art the tool reads is left out with a
// warning (--strict: refused, and nothing written), so one stray file does
// not cost the whole gallery.
//
// The presentations are made side by side, one worker process a core
// (worker_processes.h), and each one's poster, favicon and block are
// written as soon as it is made, so memory stays flat whatever the pack's
// size: the gallery keeps only what names its pages and fills its grid.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "author/executables/block_source.h"
#include "author/commands/block_report.h"
#include "author/commands/effect_names.h"
#include "author/commands/gallery_names.h"
#include "author/commands/presentation_choice.h"
#include "author/commands/web_downloads.h"
#include "author/commands/web_gallery_grid.h"
#include "author/commands/web_page_parts.h"
#include "author/commands/worker_processes.h"
#include "formats/block_layout.h"
#include "common/atomic_file.h"
#include "common/file_reading.h"
#include "frontend/common/progress_line.h"

namespace author {

namespace fs = std::filesystem;

namespace {

// How a file given was taken: as the presentation it is, or as a screen
// made one with the request's inputs.
enum class SourceKind { Presentation, Screen };

// One presentation of a gallery, while its page is written: what its page,
// downloads and thumbnail need.
struct GalleryEntry {
    std::string source;
    PresentationChoice choice;  // the screen it was made from, when it was one
    common::ExtendedBlock presentation;
    GalleryName name;
    PageTexts texts;
};

// What the gallery keeps of a presentation from its making until its page
// is written: the page names are known only once every file given has been
// read, so its files wait in the staged folder under names of its place
// among the files given (waitingFile).
struct MadePresentation {
    std::string source;
    std::size_t input = 0;
    SourceKind kind = SourceKind::Screen;
    PosterSize poster;
};

// A made presentation's file `what` (".png", ".icon.png", ".block") while it
// waits for its page's name: ".made-7.png". No page takes a name beginning
// with '.' (gallery_names.h), so none meets it.
fs::path waitingFile(const fs::path& folder, std::size_t input, const char* what) {
    return folder / (".made-" + std::to_string(input) + what);
}

PresentationChoice choiceOf(const std::string& source, const PresentationInputs& inputs, SourceKind kind) {
    PresentationChoice choice;
    choice.inputs = inputs;
    choice.inputs.screenPath.clear();
    if (kind == SourceKind::Presentation) {
        choice.source = source;
    } else {
        choice.inputs.screenPath = source;
    }
    return choice;
}

// The effects as a caption reads them: "slides down · rolls in · fades out".
std::vector<std::string> effectsOf(const Block& block) {
    const uint8_t* options = block.data() + formats::kOptionsOffset;
    std::vector<std::string> effects;
    for (const auto& [value, slot] : {std::pair{options[0], EffectSlot::Clear}, std::pair{options[1], EffectSlot::Reveal},
                                      std::pair{options[2], EffectSlot::Clear}}) {
        if (std::string phrase = effectPhrase(value, slot); !phrase.empty()) {
            effects.push_back(std::move(phrase));
        }
    }
    return effects;
}

std::string lengthText(double seconds) {
    // Adding a half before the cut rounds to the nearest second for lengths of zero or more: 125.6
    // becomes 126 and prints as "2:06". Minutes are not carried into hours, so 3600 gives "60:00".
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

GridTile tileOf(const GalleryEntry& entry) {
    GridTile tile;
    tile.page = entry.name.page;
    tile.caption = entry.name.caption;
    // The art's title and author when its record names them; an untitled
    // piece goes by its file's name (the caption), never its song's title.
    if (!entry.texts.artTitle.empty()) {
        tile.byline = entry.texts.pageTitle;
        tile.alt = tile.byline;
    } else if (!entry.texts.artAuthor.empty()) {
        tile.byline = "by " + entry.texts.artAuthor;
        tile.alt = tile.caption + " " + tile.byline;
    } else {
        tile.alt = tile.caption;
    }
    if (const std::optional<TallScreenReport> tall = describeTallScreen(entry.presentation.extension)) {
        tile.details.push_back(common::withThousands(tall->rows) + " rows");
    }
    tile.details.push_back(entry.texts.songSeconds > 0 ? "song " + lengthText(entry.texts.songSeconds) : "no song");
    for (std::string& effect : effectsOf(entry.presentation.block)) {
        tile.details.push_back(std::move(effect));
    }
    return tile;
}

// The presentation `source` is, or the one its screen makes with the
// request's inputs, and its poster; false with `error` naming the file and
// why not.
bool readEntry(const std::string& source, const PresentationInputs& inputs, GalleryEntry& entry, SourceKind& kind,
               PosterImage& poster, std::string& error) {
    entry.source = source;
    std::string asPresentation;
    if (readBlockSource(source, entry.presentation, asPresentation)) {
        kind = SourceKind::Presentation;
    } else if (namesPresentation(source)) {
        // A file that is a presentation by its content (an extended block
        // whose extension lies, a damaged player) is refused as one, not
        // taken for art.
        error = asPresentation;
        return false;
    } else {
        // Not a presentation: a screen, made one with the other inputs.
        kind = SourceKind::Screen;
        if (!choosePresentationBlock(choiceOf(source, inputs, kind), entry.presentation, error,
                                     "\"" + source + "\"")) {
            error = "\"" + source + "\" is neither a presentation nor a screen: " + error;
            return false;
        }
    }
    entry.choice = choiceOf(source, inputs, kind);
    if (!renderPoster(entry.presentation, poster, error)) {
        error = "\"" + source + "\": " + error;
        return false;
    }
    return true;
}

// What making a presentation came to, as a worker hands it back: its first
// character, then for the failures the message.
constexpr char kMadeOfPresentation = 'p';
constexpr char kMadeOfScreen = 's';
constexpr char kUnreadable = 'u';   // left out, or with --strict refused
constexpr char kUnwritable = 'w';   // the gallery cannot be written

// Makes the presentation of `source` (a worker's task) and writes its
// poster, favicon and block to wait for its page.
std::string makePresentation(const std::string& source, std::size_t input, const PresentationInputs& inputs,
                             const fs::path& folder) {
    GalleryEntry entry;
    SourceKind kind = SourceKind::Screen;
    PosterImage poster;
    std::string error;
    if (!readEntry(source, inputs, entry, kind, poster, error)) {
        return kUnreadable + error;
    }
    if (!writePngFile(waitingFile(folder, input, ".png").string(), poster, error) ||
        !writeFaviconFile(poster, waitingFile(folder, input, ".icon.png"), error) ||
        !common::writeFileAtomically(waitingFile(folder, input, ".block").string(),
                                       common::extendedBlockBytes(entry.presentation), error)) {
        return kUnwritable + error;
    }
    // The poster's size follows, for the page's link preview.
    return std::string(1, kind == SourceKind::Presentation ? kMadeOfPresentation : kMadeOfScreen) +
           std::to_string(poster.width) + "x" + std::to_string(poster.height);
}

// The made presentation's entry again, from the block it left waiting, and
// its favicon; the page's poster and block take its name.
bool takeUpMade(const fs::path& folder, const MadePresentation& made, const PresentationInputs& inputs,
                const GalleryName& name, GalleryEntry& entry, std::string& favicon, std::string& error) {
    entry.source = made.source;
    entry.choice = choiceOf(made.source, inputs, made.kind);
    entry.name = name;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(waitingFile(folder, made.input, ".block"), bytes, error) ||
        !faviconDataUrlOfFile(waitingFile(folder, made.input, ".icon.png"), favicon, error)) {
        return false;
    }
    if (bytes.size() < entry.presentation.block.size()) {
        error = "the made presentation of \"" + made.source + "\" was cut short";
        return false;
    }
    std::copy_n(bytes.begin(), entry.presentation.block.size(), entry.presentation.block.begin());
    entry.presentation.extension.assign(bytes.begin() + static_cast<std::ptrdiff_t>(entry.presentation.block.size()),
                                        bytes.end());
    for (const char* what : {".png", ".block"}) {
        std::error_code code;
        fs::rename(waitingFile(folder, made.input, what), folder / (name.page + what), code);
        if (code) {
            error = "cannot write " + (folder / (name.page + what)).string() + ": " + code.message();
            return false;
        }
    }
    // In a grid, an untitled presentation goes by its file's name.
    entry.texts = pageTextsOf(entry.presentation, name.caption, UntitledArt::TakesTheFallback);
    return true;
}

// The gallery's title by default: its folder's name.
std::string folderTitle(const std::string& output) {
    fs::path folder = fs::path(output).lexically_normal();
    if (!folder.has_filename()) {
        folder = folder.parent_path();
    }
    if (folder.filename().empty() || folder.filename() == "." || folder.filename() == "..") {
        std::error_code code;
        folder = fs::weakly_canonical(fs::absolute(output, code), code);
    }
    return folder.filename().empty() ? "textshow gallery" : folder.filename().string();
}

std::string countOf(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int runGallery(const WebRequest& request, const std::string& templateFolder, bool defaultTemplate,
               const std::string& baseUrl) {
    std::vector<std::string> sources = request.sources;
    if (!request.presentation.inputs.screenPath.empty()) {
        sources.push_back(request.presentation.inputs.screenPath);
    }
    if (sources.empty()) {
        reportError("web --gallery takes the presentations or screens to show");
        return kExitUsage;
    }
    std::string error;
    PageFiles files;
    if (!readTemplate(templateFolder, files, error)) {
        reportError(templateError(error, defaultTemplate));
        return kExitInput;
    }
    common::StagedFolder staged;
    if (const int failed = prepareOutputFolder(request.outputFolder, templateFolder, staged); failed != 0) {
        return failed;
    }
    const fs::path folder = staged.path();

    std::vector<MadePresentation> made;
    std::size_t skipped = 0;
    int refused = 0;
    frontend::CountProgressLine progress("textshow-author", "making the gallery", "presentations", sources.size(),
                                         request.quiet ? frontend::ProgressShown::Never
                                                       : frontend::ProgressShown::WhenATerminal);
    const auto make = [&](std::size_t input) {
        return makePresentation(sources[input], input, request.presentation.inputs, folder);
    };
    // Each presentation's messages and outcome, in the order given.
    const auto take = [&](std::size_t input, const TaskOutput& output) {
        progress.clear();
        std::fwrite(output.messages.data(), 1, output.messages.size(), stderr);
        const char outcome = output.result.empty() ? kUnwritable : output.result.front();
        const std::string message = output.result.empty() ? "a worker said nothing" : output.result.substr(1);
        if (outcome == kUnwritable || (outcome == kUnreadable && request.strict)) {
            reportError(message);
            refused = outcome == kUnwritable ? kExitOutput : kExitInput;
            return false;
        }
        if (outcome == kUnreadable) {
            reportWarnings({message + "; left out of the gallery"});
            ++skipped;
        } else {
            PosterSize poster;
            std::sscanf(message.c_str(), "%dx%d", &poster.width, &poster.height);
            made.push_back({sources[input], input,
                            outcome == kMadeOfPresentation ? SourceKind::Presentation : SourceKind::Screen, poster});
        }
        progress.advance();
        return true;
    };
    const unsigned jobs =
        request.jobs != 0 ? request.jobs : std::max(1u, std::thread::hardware_concurrency());
    const bool ran = runTasksInOrder(sources.size(), jobs, make, take, error);
    progress.clear();
    if (!ran) {
        reportError("web --gallery: " + error);
        return kExitOutput;
    }
    if (refused != 0) {
        return refused;
    }
    if (made.empty()) {
        reportError("web --gallery: none of the " + countOf(sources.size(), "file", "files") +
                    " given is a presentation or a screen; nothing written");
        return kExitInput;
    }
    std::vector<std::string> kept;
    for (const MadePresentation& presentation : made) {
        kept.push_back(presentation.source);
    }
    const std::vector<GalleryName> names = galleryNames(kept);

    std::vector<std::string> warnings;
    DownloadPlayers players;
    if (request.downloads) {
        players = downloadPlayers(templatePathOf(request.presentation.inputs), warnings);
    }
    const auto writeText = [&error](const fs::path& path, const std::string& text) {
        return common::writeFileAtomically(path.string(), std::vector<uint8_t>(text.begin(), text.end()), error);
    };
    std::vector<GridTile> tiles;
    for (std::size_t i = 0; i < made.size(); ++i) {
        GalleryEntry entry;
        std::string favicon;
        if (!takeUpMade(folder, made[i], request.presentation.inputs, names[i], entry, favicon, error)) {
            reportError(error);
            return kExitOutput;
        }
        const std::string& name = entry.name.page;
        std::vector<Download> downloads;
        const DownloadSources downloadSources{name, entry.name.caption, entry.choice.inputs.screenPath,
                                              fs::path(entry.choice.inputs.songPath).stem().string(),
                                              entry.texts.songSeconds > 0};
        if (request.downloads &&
            !writeDownloads(folder, downloadSources, entry.presentation, players, downloads, warnings, error)) {
            reportError(error);
            return kExitOutput;
        }
        const std::string posterFile = name + ".png";
        const std::string moreHead = "\n<meta name=\"textshow-block\" content=\"" + name +
                                     ".block\">\n<meta name=\"textshow-gallery\" content=\"index.html\">";
        if (!common::writeFileAtomically((folder / (name + ".html")).string(),
                                           pageWithHead(files.page, entry.texts, favicon, made[i].poster, baseUrl,
                                                        posterFile,
                                                        name + ".html", moreHead,
                                                        downloads.empty() ? "" : downloadsHtml(downloads)),
                                           error) ||
            !writeText(folder / (name + ".json"), presentationJson(entry.texts))) {
            reportError(error);
            return kExitOutput;
        }
        tiles.push_back(tileOf(entry));
    }
    // The shared player, and the grid last: a grid is there only once all
    // it links to is.
    const std::string title = request.title.empty() ? folderTitle(request.outputFolder) : request.title;
    if (!common::writeFileAtomically((folder / kScriptFile).string(), files.script, error) ||
        !common::writeFileAtomically((folder / kModuleFile).string(), files.module, error) ||
        !writeText(folder / kPageFile, galleryGrid(title, tiles)) || !staged.commit(error)) {
        reportError(error);
        return kExitOutput;
    }
    reportWarnings(warnings);
    std::fprintf(stderr, "textshow-author: wrote %s: a gallery of %s%s\n", request.outputFolder.c_str(),
                 countOf(made.size(), "presentation", "presentations").c_str(),
                 skipped == 0 ? "" : ("; " + countOf(skipped, "file", "files") + " skipped").c_str());
    return 0;
}

}  // namespace author
