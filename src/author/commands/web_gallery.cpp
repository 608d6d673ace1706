// textshow-author web --gallery: one folder for a whole art pack, a grid of
// thumbnails linking to a page a presentation, all sharing one player.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "author/executables/block_source.h"
#include "author/commands/block_report.h"
#include "author/commands/effect_names.h"
#include "author/commands/presentation_choice.h"
#include "author/commands/web_page_parts.h"
#include "formats/block_layout.h"
#include "common/atomic_file.h"
#include "common/file_reading.h"

namespace author {

namespace fs = std::filesystem;

namespace {

// One presentation of a gallery: what its page, poster and thumbnail need.
struct GalleryEntry {
    std::string name;  // its files' names without the extension
    common::ExtendedBlock presentation;
    PosterImage poster;
    PageTexts texts;
    std::string effects;
};

// A file name from a source's: letters, digits, '-' and '_', unique in the
// gallery ("index" is the grid's).
std::string entryName(const std::string& source, std::vector<std::string>& taken) {
    std::string stem = fs::path(source).stem().string();
    if (stem.empty()) {
        stem = fs::path(source).parent_path().filename().string();
    }
    std::string name;
    for (const char c : stem) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    if (name.empty() || name == "index" || name == "textshow") {
        name = "show-" + name;
    }
    std::string unique = name;
    for (int copy = 2; std::ranges::find(taken, unique) != taken.end(); ++copy) {
        unique = name + "-" + std::to_string(copy);
    }
    taken.push_back(unique);
    return unique;
}

std::string effectsOf(const Block& block) {
    const uint8_t* options = block.data() + formats::kOptionsOffset;
    return effectName(options[0], EffectSlot::Clear) + " / " + effectName(options[1], EffectSlot::Reveal) + " / " +
           effectName(options[2], EffectSlot::Clear);
}

std::string lengthText(double seconds) {
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The grid: a thumbnail a presentation, each its poster, title, song length
// and effects, linking to its page. The arrow keys move between them.
std::string galleryIndex(const std::vector<GalleryEntry>& entries) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>textshow gallery</title>\n<link rel=\"icon\" href=\"data:,\">\n<style>\n"
        "  body { margin: 0; padding: 16px; background: #000; color: #aaa; font: 14px/1.4 monospace; }\n"
        "  h1 { color: #fff; font-size: 20px; font-weight: normal; margin: 0 0 16px; }\n"
        "  ol { list-style: none; margin: 0; padding: 0; display: grid; gap: 16px;\n"
        "       grid-template-columns: repeat(auto-fill, minmax(240px, 1fr)); }\n"
        "  a { display: block; color: inherit; text-decoration: none; padding: 6px; border: 2px solid transparent; }\n"
        "  a:focus, a:hover { border-color: #55f; outline: none; background: #001; }\n"
        "  img { display: block; width: 100%; aspect-ratio: 4 / 3; image-rendering: pixelated; background: #111; }\n"
        "  .title { display: block; color: #fff; margin-top: 6px; }\n"
        "</style>\n</head>\n<body>\n<h1>textshow gallery</h1>\n<ol id=\"grid\">\n";
    for (const GalleryEntry& entry : entries) {
        const std::string song = entry.texts.songSeconds > 0 ? "song " + lengthText(entry.texts.songSeconds) : "no song";
        const std::optional<TallScreenReport> tall = describeTallScreen(entry.presentation.extension);
        const std::string rows = tall ? common::withThousands(tall->rows) + " rows &middot; " : "";
        html += "<li><a href=\"" + entry.name + ".html\"><img src=\"" + entry.name + ".png\" alt=\"\" loading=\"lazy\">"
                "<span class=\"title\">" + htmlEscaped(entry.texts.pageTitle) + "</span><span>" + rows +
                htmlEscaped(song) + " &middot; " + htmlEscaped(entry.effects) + "</span></a></li>\n";
    }
    html +=
        "</ol>\n<script>\n"
        "// Arrows move between the thumbnails (up and down by a row of the grid);\n"
        "// Enter opens the one chosen, as any link.\n"
        "(function () {\n"
        "  const links = Array.from(document.querySelectorAll('#grid a'));\n"
        "  if (links.length > 0) links[0].focus();\n"
        "  function columns() {\n"
        "    const top = links[0].getBoundingClientRect().top;\n"
        "    return Math.max(1, links.filter(function (l) { return l.getBoundingClientRect().top === top; }).length);\n"
        "  }\n"
        "  window.addEventListener('keydown', function (event) {\n"
        "    const at = links.indexOf(document.activeElement);\n"
        "    const step = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns(), ArrowDown: columns()}[event.key];\n"
        "    if (step === undefined || links.length === 0) return;\n"
        "    event.preventDefault();\n"
        "    links[Math.min(links.length - 1, Math.max(0, (at < 0 ? 0 : at) + step))].focus();\n"
        "  });\n"
        "})();\n</script>\n</body>\n</html>\n";
    return html;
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
    std::vector<std::string> taken;
    for (const std::string& source : sources) {
        PresentationChoice choice;
        choice.inputs = request.presentation.inputs;
        choice.inputs.screenPath.clear();
        GalleryEntry entry;
        std::string asPresentation;
        if (readBlockSource(source, entry.presentation, asPresentation)) {
            choice.source = source;
        } else if (namesPresentation(source)) {
            // A file that is a presentation by its content (an extended
            // block whose extension lies, a damaged player) is refused as
            // one, not taken for art.
            reportError(asPresentation);
            return kExitInput;
        } else {
            // Not a presentation: a screen, made one with the other inputs.
            choice.inputs.screenPath = source;
            if (!choosePresentationBlock(choice, entry.presentation, error, "\"" + source + "\"")) {
                reportError("\"" + source + "\" is neither a presentation nor a screen: " + error);
                return kExitInput;
            }
        }
        if (!renderPoster(entry.presentation, entry.poster, error)) {
            reportError("\"" + source + "\": " + error);
            return kExitInput;
        }
        // In a grid, an untitled presentation goes by its file's name.
        entry.texts = pageTextsOf(choice, entry.presentation.block, fs::path(source).stem().string());
        entry.effects = effectsOf(entry.presentation.block);
        entry.name = entryName(source, taken);
        entries.push_back(std::move(entry));
    }

    common::StagedFolder staged;
    if (const int failed = prepareOutputFolder(request.outputFolder, templateFolder, staged); failed != 0) {
        return failed;
    }
    const fs::path folder = staged.path();
    const auto writeText = [&error](const fs::path& path, const std::string& text) {
        return common::writeFileAtomically(path.string(), std::vector<uint8_t>(text.begin(), text.end()), error);
    };
    for (const GalleryEntry& entry : entries) {
        std::string favicon;
        const std::string posterFile = entry.name + ".png";
        const std::string moreHead = "\n<meta name=\"textshow-block\" content=\"" + entry.name +
                                     ".block\">\n<meta name=\"textshow-gallery\" content=\"index.html\">";
        if (!writePngFile((folder / posterFile).string(), entry.poster, error) ||
            !faviconDataUrl(entry.poster, folder, favicon, error) ||
            !common::writeFileAtomically((folder / (entry.name + ".block")).string(),
                                           common::extendedBlockBytes(entry.presentation), error) ||
            !common::writeFileAtomically(
                (folder / (entry.name + ".html")).string(),
                pageWithHead(files.page, entry.texts, favicon, baseUrl, posterFile, entry.name + ".html", moreHead),
                error) ||
            !writeText(folder / (entry.name + ".json"), presentationJson(entry.texts))) {
            reportError(error);
            return kExitOutput;
        }
    }
    // The shared player, and the grid last: a grid is there only once all
    // it links to is.
    if (!common::writeFileAtomically((folder / kScriptFile).string(), files.script, error) ||
        !common::writeFileAtomically((folder / kModuleFile).string(), files.module, error) ||
        !writeText(folder / kPageFile, galleryIndex(entries)) || !staged.commit(error)) {
        reportError(error);
        return kExitOutput;
    }
    std::fprintf(stderr, "textshow-author: wrote %s: a gallery of %zu presentations\n", request.outputFolder.c_str(),
                 entries.size());
    return 0;
}

}  // namespace author
