// textshow-author web --gallery: one folder for a whole art pack, a grid of
// thumbnails linking to a page a presentation, all sharing one player. A
// file of the pack that is no art the tool reads is left out with a
// warning (--strict: refused, and nothing written), so one stray file does
// not cost the whole gallery.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "author/executables/block_source.h"
#include "author/commands/block_report.h"
#include "author/commands/effect_names.h"
#include "author/commands/gallery_names.h"
#include "author/commands/presentation_choice.h"
#include "author/commands/web_downloads.h"
#include "author/commands/web_gallery_grid.h"
#include "author/commands/web_page_parts.h"
#include "formats/block_layout.h"
#include "common/atomic_file.h"
#include "common/file_reading.h"

namespace author {

namespace fs = std::filesystem;

namespace {

// One presentation of a gallery: what its page, poster and thumbnail need.
struct GalleryEntry {
    std::string source;
    PresentationChoice choice;  // the screen it was made from, when it was one
    common::ExtendedBlock presentation;
    PosterImage poster;
    GalleryName name;
    PageTexts texts;
};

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
// request's inputs; false with `error` naming the file and why not.
bool readEntry(const std::string& source, const PresentationInputs& inputs, GalleryEntry& entry, std::string& error) {
    entry.source = source;
    entry.choice.inputs = inputs;
    entry.choice.inputs.screenPath.clear();
    std::string asPresentation;
    if (readBlockSource(source, entry.presentation, asPresentation)) {
        entry.choice.source = source;
    } else if (namesPresentation(source)) {
        // A file that is a presentation by its content (an extended block
        // whose extension lies, a damaged player) is refused as one, not
        // taken for art.
        error = asPresentation;
        return false;
    } else {
        // Not a presentation: a screen, made one with the other inputs.
        entry.choice.inputs.screenPath = source;
        if (!choosePresentationBlock(entry.choice, entry.presentation, error, "\"" + source + "\"")) {
            error = "\"" + source + "\" is neither a presentation nor a screen: " + error;
            return false;
        }
    }
    if (!renderPoster(entry.presentation, entry.poster, error)) {
        error = "\"" + source + "\": " + error;
        return false;
    }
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
    std::vector<GalleryEntry> entries;
    std::size_t skipped = 0;
    for (const std::string& source : sources) {
        GalleryEntry entry;
        if (readEntry(source, request.presentation.inputs, entry, error)) {
            entries.push_back(std::move(entry));
        } else if (request.strict) {
            reportError(error);
            return kExitInput;
        } else {
            reportWarnings({error + "; left out of the gallery"});
            ++skipped;
        }
    }
    if (entries.empty()) {
        reportError("web --gallery: none of the " + countOf(sources.size(), "file", "files") +
                    " given is a presentation or a screen; nothing written");
        return kExitInput;
    }
    std::vector<std::string> kept;
    for (const GalleryEntry& entry : entries) {
        kept.push_back(entry.source);
    }
    const std::vector<GalleryName> names = galleryNames(kept);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = names[i];
        // In a grid, an untitled presentation goes by its file's name.
        entries[i].texts = pageTextsOf(entries[i].presentation, names[i].caption, UntitledArt::TakesTheFallback);
    }

    std::vector<std::string> warnings;
    DownloadPlayers players;
    if (request.downloads) {
        players = downloadPlayers(templatePathOf(request.presentation.inputs), warnings);
    }
    common::StagedFolder staged;
    if (const int failed = prepareOutputFolder(request.outputFolder, templateFolder, staged); failed != 0) {
        return failed;
    }
    const fs::path folder = staged.path();
    const auto writeText = [&error](const fs::path& path, const std::string& text) {
        return common::writeFileAtomically(path.string(), std::vector<uint8_t>(text.begin(), text.end()), error);
    };
    std::vector<GridTile> tiles;
    for (const GalleryEntry& entry : entries) {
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
        std::string favicon;
        const std::string posterFile = name + ".png";
        const std::string moreHead = "\n<meta name=\"textshow-block\" content=\"" + name +
                                     ".block\">\n<meta name=\"textshow-gallery\" content=\"index.html\">";
        if (!writePngFile((folder / posterFile).string(), entry.poster, error) ||
            !faviconDataUrl(entry.poster, folder, favicon, error) ||
            !common::writeFileAtomically((folder / (name + ".block")).string(),
                                           common::extendedBlockBytes(entry.presentation), error) ||
            !common::writeFileAtomically((folder / (name + ".html")).string(),
                                           pageWithHead(files.page, entry.texts, favicon, entry.poster, baseUrl, posterFile,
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
                 countOf(entries.size(), "presentation", "presentations").c_str(),
                 skipped == 0 ? "" : ("; " + countOf(skipped, "file", "files") + " skipped").c_str());
    return 0;
}

}  // namespace author
