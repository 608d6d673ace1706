// textshow-author web: a folder that plays a presentation in a web page,
// made of the page's files built beside this tool with the presentation's
// block put into the module, its revealed screen as the poster shown before
// the page plays, a favicon drawn from it, the title and a link preview in
// the page's head, and presentation.json with what the page says.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "author/block_source.h"
#include "author/commands.h"
#include "author/effect_names.h"
#include "author/presentation_choice.h"
#include "author/presentation_inputs.h"
#include "author/sauce.h"
#include "author/song_check.h"
#include "author/web_module.h"
#include "author/web_poster.h"
#include "core/block/block.h"
#include "frontend/common/atomic_file.h"
#include "frontend/outputs/png_writer.h"

namespace author {

namespace {

namespace fs = std::filesystem;

// These names serve twice: readTemplate looks for them in the template folder, and runWeb and
// runGallery write the same names into the output. The page's own markup relies on some of them
// too, as pageWithHead searches for poster.png as a literal string, so renaming one here means
// changing the template as well.
constexpr const char* kPageFile = "index.html";
constexpr const char* kScriptFile = "textshow.js";
constexpr const char* kModuleFile = "textshow.wasm";
constexpr const char* kPosterFile = "poster.png";
constexpr const char* kDetailsFile = "presentation.json";
constexpr int kFaviconPixels = 32;
// No page file is anywhere near this; a bigger one is not a page's.
constexpr std::uintmax_t kMostFileBytes = 256u << 20;

// Asks for the size before opening, so that a missing file is reported with the system's reason
// and an oversized one is refused before any of it is loaded. The result replaces whatever `bytes`
// held.
bool readWholeFile(const fs::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code code;
    const std::uintmax_t size = fs::file_size(path, code);
    // On failure file_size returns the largest value of its type, so both halves of the test can
    // hold at once; the message therefore picks its wording by `code` and not by the size.
    if (code || size > kMostFileBytes) {
        error = "cannot read \"" + path.string() + "\"" + (code ? ": " + code.message() : ": it is too large");
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Reading through istreambuf_iterator works on the buffer and leaves the stream's state alone,
    // so a complete read still finds the stream good. A file that could not be opened has failbit
    // without eofbit and ends up here.
    if (!file.good() && !file.eof()) {
        error = "cannot read \"" + path.string() + "\"";
        return false;
    }
    return true;
}

// The template held in memory. The page is rewritten by pageWithHead for every presentation and
// the script is copied byte for byte; the module gets the block put into it by runWeb but is
// written unchanged by runGallery.
struct PageFiles {
    std::vector<uint8_t> page;
    std::vector<uint8_t> script;
    std::vector<uint8_t> module;
};

// Stops at the first file that fails, so `files` may be partly filled when this returns false.
// Both callers run it before they create or write anything in the output folder.
bool readTemplate(const fs::path& folder, PageFiles& files, std::string& error) {
    if (!readWholeFile(folder / kPageFile, files.page, error) ||
        !readWholeFile(folder / kScriptFile, files.script, error) ||
        !readWholeFile(folder / kModuleFile, files.module, error)) {
        return false;
    }
    // Tested here rather than left to wasmModuleWithBlock, because a gallery copies the module
    // without ever calling that function.
    if (!isWasmModule(files.module)) {
        error = "\"" + (folder / kModuleFile).string() + "\" is not a WebAssembly module";
        return false;
    }
    return true;
}

// The page's words: the art's SAUCE title and author when it had them, else
// the song's CMF title, else the program's name.
struct PageTexts {
    // All of these strings are kept unescaped; htmlEscaped or jsonEscaped is applied where they
    // are written out. The two art fields stay empty when the choice has no screen path or the
    // screen has no SAUCE record.
    std::string artTitle;
    std::string artAuthor;
    std::string songTitle;
    // Stays 0 when the music area holds no readable song with an end; galleryIndex takes that as
    // "no song".
    double songSeconds = 0.0;
    std::string pageTitle;
    std::string description;
};

// Gathers the words from two places: the SAUCE record comes from the screen file, read again from
// its path, and the song's title and length come from the block's music area. Nothing here can
// fail the command, since a source that cannot be read only leaves its fields empty.
PageTexts pageTextsOf(const PresentationChoice& choice, const Block& block) {
    PageTexts texts;
    if (!choice.inputs.screenPath.empty()) {
        std::vector<uint8_t> screen;
        std::string ignored;
        SauceRecord sauce;
        std::size_t contentLength = 0;
        if (readWholeFile(choice.inputs.screenPath, screen, ignored) && readSauce(screen, sauce, contentLength)) {
            texts.artTitle = sauce.title;
            texts.artAuthor = sauce.author;
        }
    }
    SongInfo song;
    std::string ignored;
    // The whole music area is passed, not just the song, since the song's length is not known yet.
    // The end of track is required because without it the walk would have run on through the rest
    // of the area, and its length would not be the song's.
    if (readSongInfo(std::span<const uint8_t>(block).subspan(core::kMusicAreaOffset, core::kMusicAreaSize), song,
                     ignored) &&
        song.hasEndOfTrack) {
        texts.songTitle = song.title;
        texts.songSeconds = song.lengthSeconds;
    }
    if (!texts.artTitle.empty()) {
        // A title "Dawn" with author "Kit" gives "Dawn by Kit". An author without a title does not
        // reach the page title, only the description below.
        texts.pageTitle = texts.artAuthor.empty() ? texts.artTitle : texts.artTitle + " by " + texts.artAuthor;
    } else if (!texts.songTitle.empty()) {
        texts.pageTitle = texts.songTitle;
    } else {
        // runGallery compares against this exact word to put the source's file name in its place,
        // so the two must change together.
        texts.pageTitle = "textshow";
    }
    texts.description = "Text-mode art" + (texts.artAuthor.empty() ? std::string() : " by " + texts.artAuthor) +
                        " on an emulated DOS PC with VGA" +
                        (texts.songTitle.empty() ? std::string(", with its FM music") : ", with the FM song \"" + texts.songTitle + "\"") +
                        ". Click to play.";
    return texts;
}

// Text as HTML shows it, in an element or a quoted attribute.
std::string htmlEscaped(const std::string& text) {
    std::string escaped;
    // Each input character is looked at once and the output is never scanned again, so the
    // ampersands added here are not escaped a second time: "a<b & c" becomes "a&lt;b &amp; c".
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string jsonEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        // Where plain char is signed, a byte such as 0xE9 is negative and would pass for a control
        // character in the test below; the unsigned copy prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (byte < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string presentationJson(const PageTexts& texts) {
    char seconds[32];
    // Written as a JSON number without quotes, to two places: 83.456 seconds becomes 83.46.
    std::snprintf(seconds, sizeof seconds, "%.2f", texts.songSeconds);
    return "{\n  \"title\": \"" + jsonEscaped(texts.pageTitle) + "\",\n  \"artTitle\": \"" + jsonEscaped(texts.artTitle) +
           "\",\n  \"artAuthor\": \"" + jsonEscaped(texts.artAuthor) + "\",\n  \"songTitle\": \"" +
           jsonEscaped(texts.songTitle) + "\",\n  \"songSeconds\": " + seconds + "\n}\n";
}

// An address a link preview can fetch the poster from: http or https, with
// no characters that would need escaping, ending in one "/".
bool checkBaseUrl(const std::string& url, std::string& base, std::string& error) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // Bytes from 0x80 up fail on either kind of char: as signed values they are below 0x20, as
    // unsigned ones above 0x7F.
    const bool plain = std::ranges::all_of(url, [](char c) {
        return c > 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '<' && c != '>' && c != '\\';
    });
    if (!web || !plain || url.find("://") + 3 >= url.size()) {
        error = "takes an http:// or https:// address without spaces or quotes, not \"" + url + "\"";
        return false;
    }
    // The slash lets callers append a file name directly: an address ending in "/show" becomes
    // "/show/", and one that already ends in a slash is kept.
    base = url.back() == '/' ? url : url + "/";
    return true;
}

// The template's page with its title, favicon and link preview filled in:
// what the template has as "<title>textshow</title>" and "<link rel=\"icon\"
// href=\"data:,\">" is replaced; a template without them keeps its own.
std::vector<uint8_t> pageWithHead(const std::vector<uint8_t>& templatePage, const PageTexts& texts,
                                  const std::string& favicon, const std::string& baseUrl,
                                  const std::string& posterFile = kPosterFile, const std::string& pageFile = "",
                                  const std::string& moreHead = "") {
    std::string page(templatePage.begin(), templatePage.end());
    // Without a base address this is the bare file name, relative to the page.
    const std::string poster = baseUrl + posterFile;
    const std::string title = htmlEscaped(texts.pageTitle);
    const std::string description = htmlEscaped(texts.description);
    std::string head = "<title>" + title + "</title>\n";
    head += "<meta name=\"description\" content=\"" + description + "\">\n";
    head += "<meta property=\"og:type\" content=\"website\">\n";
    head += "<meta property=\"og:title\" content=\"" + title + "\">\n";
    head += "<meta property=\"og:description\" content=\"" + description + "\">\n";
    head += "<meta property=\"og:image\" content=\"" + htmlEscaped(poster) + "\">\n";
    // Fixed figures, as this function is not given the poster's image. If renderPoster's picture
    // changes size, they have to be changed by hand.
    head += "<meta property=\"og:image:width\" content=\"720\">\n<meta property=\"og:image:height\" content=\"400\">\n";
    // Left out when there is no base address to build it from. runWeb passes no page file, so its
    // address is the folder's own; a gallery page adds its own file name.
    if (!baseUrl.empty()) {
        head += "<meta property=\"og:url\" content=\"" + htmlEscaped(baseUrl + pageFile) + "\">\n";
    }
    head += "<meta name=\"twitter:card\" content=\"summary_large_image\">\n";
    head += "<meta name=\"twitter:title\" content=\"" + title + "\">\n";
    head += "<meta name=\"twitter:description\" content=\"" + description + "\">\n";
    // No newline follows, because the template's text after its title comes next; `moreHead`
    // therefore brings its own leading newline.
    head += "<meta name=\"twitter:image\" content=\"" + htmlEscaped(poster) + "\">" + moreHead;
    // Replaces only the first exact match and leaves the page alone when there is none, so even a
    // change of spacing in the template's tag turns that replacement off.
    const auto replace = [&page](const std::string& from, const std::string& to) {
        const std::size_t at = page.find(from);
        if (at != std::string::npos) {
            page.replace(at, from.size(), to);
        }
    };
    // The later searches also run over the head inserted here. Titles and descriptions cannot
    // cause a false match there, because both later patterns contain double quotes and htmlEscaped
    // has turned those into entities.
    replace("<title>textshow</title>", head);
    replace("<link rel=\"icon\" href=\"data:,\">", "<link rel=\"icon\" type=\"image/png\" href=\"" + favicon + "\">");
    // Only gallery pages get here, since each has a poster under its own name: for an entry called
    // "dawn" the template's url("poster.png") becomes url("dawn.png").
    if (posterFile != kPosterFile) {
        replace("url(\"poster.png\")", "url(\"" + posterFile + "\")");
    }
    return {page.begin(), page.end()};
}

bool writePngFile(const std::string& path, const PosterImage& image, std::string& error) {
    return frontend::writePng(path, image.pixels.data(), image.width, image.height, error);
}

// The favicon as a data URL, made through a file in the page's folder that
// is removed again.
bool faviconDataUrl(const PosterImage& poster, const fs::path& folder, std::string& url, std::string& error) {
    // The folder must exist already, so callers create it first. A gallery uses this one name for
    // each entry in turn, which works because the file is gone again before the next.
    const fs::path path = folder / ".textshow-favicon.png";
    const PosterImage icon = faviconOf(poster, kFaviconPixels);
    std::vector<uint8_t> bytes;
    const bool made = writePngFile(path.string(), icon, error) && readWholeFile(path, bytes, error);
    std::error_code ignored;
    // Removed before the result is looked at, so a failed write or read does not leave the file
    // behind in the finished page's folder. A failure to remove it is not reported.
    fs::remove(path, ignored);
    if (!made) {
        return false;
    }
    url = "data:image/png;base64," + base64(bytes);
    return true;
}

// The hint about a missing player is added only for the built-in path; with --template the user
// named the folder, and the error itself is enough.
std::string templateError(const std::string& error, bool defaultTemplate) {
    return "template: " + error +
           (defaultTemplate ? " (this tool was built without the web player, or it was moved; give the folder of "
                              "one with --template DIR)"
                            : "");
}

// One presentation of a gallery: what its page, poster and thumbnail need.
struct GalleryEntry {
    // Goes into file names and, without escaping, into links and meta tags. That works because
    // entryName lets through only letters, digits, '-' and '_'.
    std::string name;  // its files' names without the extension
    Block block{};
    PosterImage poster;
    PageTexts texts;
    std::string effects;
};

// A file name from a source's: letters, digits, '-' and '_', unique in the
// gallery ("index" is the grid's).
std::string entryName(const std::string& source, std::vector<std::string>& taken) {
    // Turns "art/My Show.ans" into "My_Show", and a second source of that name into "My_Show-2".
    // `taken` carries the names given so far from one call to the next.
    std::string stem = fs::path(source).stem().string();
    // A path that ends in a slash has no file name, so its last folder is used: "art/dawn/" gives
    // "dawn".
    if (stem.empty()) {
        stem = fs::path(source).parent_path().filename().string();
    }
    std::string name;
    // Works byte by byte on plain ASCII ranges, whatever the locale, so a letter that takes two
    // bytes in UTF-8 becomes two underscores.
    for (const char c : stem) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    // "textshow" is the shared script's and module's name. A stem of "index" becomes "show-index",
    // and an empty one becomes "show-".
    if (name.empty() || name == "index" || name == "textshow") {
        name = "show-" + name;
    }
    std::string unique = name;
    // Every numbered name is checked as well, as a source may already be called that: the sources
    // "a-2", "a" and "a" end up as "a-2", "a" and "a-3".
    for (int copy = 2; std::ranges::find(taken, unique) != taken.end(); ++copy) {
        unique = name + "-" + std::to_string(copy);
    }
    taken.push_back(unique);
    return unique;
}

// The first three option bytes are effect numbers. The first and third are looked up among the
// clearing effects and the second among the revealing ones, so the slot given must match the byte.
std::string effectsOf(const Block& block) {
    const uint8_t* options = block.data() + core::kOptionsOffset;
    return effectName(options[0], EffectSlot::Clear) + " / " + effectName(options[1], EffectSlot::Reveal) + " / " +
           effectName(options[2], EffectSlot::Clear);
}

std::string lengthText(double seconds) {
    // Rounds to whole seconds before splitting into minutes, so 59.7 reads "1:00" and not "0:60".
    // Minutes are not carried into hours: 3700 seconds reads "61:40".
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
        // The entry's name is used as it is, but the title and effects are escaped, as a title may
        // come from a SAUCE record, a song or a file name.
        html += "<li><a href=\"" + entry.name + ".html\"><img src=\"" + entry.name + ".png\" alt=\"\" loading=\"lazy\">"
                "<span class=\"title\">" + htmlEscaped(entry.texts.pageTitle) + "</span><span>" +
                htmlEscaped(song) + " &middot; " + htmlEscaped(entry.effects) + "</span></a></li>\n";
    }
    // The number of columns is found at each key press by counting the links level with the first,
    // so it follows a resized window. Steps are held inside the list: with ten entries in four
    // columns, Down from index 8 aims for 12 and lands on 9. The script measures from the first
    // link, and runGallery turns away an empty list before the grid is made.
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

// Works in two passes: first every source is read, rendered and named in memory, then the folder
// is created and the files are written. A source that cannot be used thus ends the command before
// any output exists.
int runGallery(const WebRequest& request, const std::string& templateFolder, bool defaultTemplate,
               const std::string& baseUrl) {
    std::vector<std::string> sources = request.sources;
    // A screen given with --screen becomes one more entry, after the listed sources.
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
        // Cleared so that pageTextsOf does not give a finished presentation the title and author
        // of the --screen file. It is set again below for a source that is itself a screen.
        choice.inputs.screenPath.clear();
        GalleryEntry entry;
        std::string asPresentation;
        // Failure here is not an error yet, so its message goes into a string of its own and is
        // dropped; the message reported is the one from trying the source as a screen.
        if (readBlockSource(source, entry.block, asPresentation)) {
            choice.source = source;
        } else {
            // Not a presentation: a screen, made one with the other inputs.
            choice.inputs.screenPath = source;
            if (!choosePresentationBlock(choice, entry.block, error)) {
                reportError("\"" + source + "\" is neither a presentation nor a screen: " + error);
                return kExitInput;
            }
        }
        if (!renderPoster(entry.block, entry.poster, error)) {
            reportError("\"" + source + "\": " + error);
            return kExitInput;
        }
        entry.texts = pageTextsOf(choice, entry.block);
        // Entries without an art or song title would all read "textshow" in the grid, so the
        // file's own name tells them apart.
        if (entry.texts.pageTitle == "textshow") {
            entry.texts.pageTitle = fs::path(source).stem().string();
        }
        entry.effects = effectsOf(entry.block);
        // Named only once the source has rendered, in source order, so the numbers added to
        // repeated names follow the order given.
        entry.name = entryName(source, taken);
        entries.push_back(std::move(entry));
    }

    std::error_code code;
    // Compares the folders themselves and not their spelling, so a relative path or a link to the
    // template is caught too; writing there would replace the template's page. An output folder
    // that does not exist yet makes this false, and the error code it leaves is overwritten by
    // create_directories.
    if (fs::equivalent(request.outputFolder, templateFolder, code)) {
        reportError("web: the output \"" + request.outputFolder + "\" is the template's folder; give another");
        return kExitUsage;
    }
    fs::create_directories(request.outputFolder, code);
    if (code) {
        reportError("cannot create \"" + request.outputFolder + "\": " + code.message());
        return kExitOutput;
    }
    const fs::path folder(request.outputFolder);
    // Shares `error` with the other writers, so whichever step ends a chain of && below leaves its
    // message there.
    const auto writeText = [&error](const fs::path& path, const std::string& text) {
        return frontend::writeFileAtomically(path.string(), std::vector<uint8_t>(text.begin(), text.end()), error);
    };
    for (const GalleryEntry& entry : entries) {
        std::string favicon;
        const std::string posterFile = entry.name + ".png";
        // Names the .block file written below and the way back to the grid. All pages share one
        // unchanged module, so the presentation is kept beside the page and not inside the module
        // as runWeb does it.
        const std::string moreHead = "\n<meta name=\"textshow-block\" content=\"" + entry.name +
                                     ".block\">\n<meta name=\"textshow-gallery\" content=\"index.html\">";
        // Stops at the first failure; files already written for this and earlier entries stay in
        // the folder.
        if (!writePngFile((folder / posterFile).string(), entry.poster, error) ||
            !faviconDataUrl(entry.poster, folder, favicon, error) ||
            !frontend::writeFileAtomically((folder / (entry.name + ".block")).string(),
                                           std::vector<uint8_t>(entry.block.begin(), entry.block.end()), error) ||
            !frontend::writeFileAtomically(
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
    if (!frontend::writeFileAtomically((folder / kScriptFile).string(), files.script, error) ||
        !frontend::writeFileAtomically((folder / kModuleFile).string(), files.module, error) ||
        !writeText(folder / kPageFile, galleryIndex(entries))) {
        reportError(error);
        return kExitOutput;
    }
    std::fprintf(stderr, "textshow-author: wrote %s: a gallery of %zu presentations\n", request.outputFolder.c_str(),
                 entries.size());
    return 0;
}

}  // namespace

// Checks the request first, then builds the block, the filled module, the poster and the texts in
// memory, and only then touches the output folder. Returns 0 or one of the kExit codes, after
// reporting the reason.
int runWeb(const WebRequest& request) {
    const std::string& output = request.outputFolder;
    std::string templateFolder = request.templateFolder;
    // Noted before the path is filled in, since afterwards a default folder could not be told from
    // a given one, and templateError words its message by it.
    const bool defaultTemplate = templateFolder.empty();
    if (defaultTemplate) {
        templateFolder = defaultWebTemplatePath();
    }
    std::string error;
    std::string baseUrl;
    // With no --url, `baseUrl` stays empty, which pageWithHead takes to mean relative poster links
    // and no page address.
    if (!request.baseUrl.empty() && !checkBaseUrl(request.baseUrl, baseUrl, error)) {
        reportError("--url: " + error);
        return kExitUsage;
    }
    // Branches off before the check below, which would refuse more than one source.
    if (request.gallery) {
        return runGallery(request, templateFolder, defaultTemplate, baseUrl);
    }
    PresentationChoice choice = request.presentation;
    // The comparison is true when both a source and a screen are given and when neither is, so
    // exactly one of them gets through.
    if (request.sources.size() > 1 || request.sources.empty() == choice.inputs.screenPath.empty()) {
        reportError("web takes EXE_OR_BLOCK or --screen FILE (and the rest), one of them (--gallery takes many)");
        return kExitUsage;
    }
    if (!request.sources.empty()) {
        choice.source = request.sources.front();
    }

    Block block{};
    if (!choosePresentationBlock(choice, block, error)) {
        reportError(error);
        return kExitInput;
    }
    PageFiles files;
    if (!readTemplate(templateFolder, files, error)) {
        reportError(templateError(error, defaultTemplate));
        return kExitInput;
    }
    std::vector<uint8_t> module;
    // Done before the output folder is created, so a template module that cannot take the block
    // leaves nothing behind.
    if (!wasmModuleWithBlock(files.module, block, module, error)) {
        reportError("template: \"" + (fs::path(templateFolder) / kModuleFile).string() + "\": " + error);
        return kExitInput;
    }
    PosterImage poster;
    if (!renderPoster(block, poster, error)) {
        reportError(error);
        return kExitInput;
    }
    const PageTexts texts = pageTextsOf(choice, block);

    std::error_code code;
    // As in a gallery, the template must not be overwritten by its own filled-in copy.
    if (fs::equivalent(output, templateFolder, code)) {
        reportError("web: the output \"" + output + "\" is the template's folder; give another");
        return kExitUsage;
    }
    fs::create_directories(output, code);
    if (code) {
        reportError("cannot create \"" + output + "\": " + code.message());
        return kExitOutput;
    }
    const fs::path folder(output);
    std::string favicon;
    // The folder has to exist by now, as the favicon passes through a file in it, and the page
    // cannot be put together until the favicon's data URL is ready.
    if (!writePngFile((folder / kPosterFile).string(), poster, error) || !faviconDataUrl(poster, folder, favicon, error)) {
        reportError(error);
        return kExitOutput;
    }
    // The defaults suit a single page: the poster keeps the name the template already uses, and
    // the address in the link preview is the folder's.
    const std::vector<uint8_t> page = pageWithHead(files.page, texts, favicon, baseUrl);
    const std::string json = presentationJson(texts);
    // The module last: a page whose module is missing says so, rather than
    // playing another presentation.
    if (!frontend::writeFileAtomically((folder / kPageFile).string(), page, error) ||
        !frontend::writeFileAtomically((folder / kDetailsFile).string(), std::vector<uint8_t>(json.begin(), json.end()),
                                       error) ||
        !frontend::writeFileAtomically((folder / kScriptFile).string(), files.script, error) ||
        !frontend::writeFileAtomically((folder / kModuleFile).string(), module, error)) {
        reportError(error);
        return kExitOutput;
    }
    std::fprintf(stderr, "textshow-author: wrote %s: %s (%zu bytes, \"%s\"), %s, %s, %s (%zu bytes), %s (%zu bytes)\n",
                 output.c_str(), kPageFile, page.size(), texts.pageTitle.c_str(), kPosterFile, kDetailsFile, kScriptFile,
                 files.script.size(), kModuleFile, module.size());
    return 0;
}

}  // namespace author
