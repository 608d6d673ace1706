/*
 * Turns a presentation into the parts of its web page. pageTextsOf gathers raw, unescaped words
 * from the art's record and the song; presentationJson, recordHtml and pageWithHead each quote or
 * escape them for their own output, the last by replacing exact pieces of text in the template
 * that readTemplate loaded. Images travel through PNG files, which the favicon functions read back
 * and embed as base64. Functions that can fail return false, or an exit code, and most of the
 * reasons come back in an error string.
 */
#include "author/commands/web_page_parts.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>
#include <utility>

#include "author/commands/json_text.h"
#include "author/commands/shown_text.h"
#include "author/executables/web_module.h"
#include "author/importers/sauce.h"
#include "author/songs/song_check.h"
#include "common/file_reading.h"
#include "formats/block_layout.h"
#include "frontend/outputs/png_writer.h"

namespace author {

namespace fs = std::filesystem;

namespace {

constexpr int kFaviconPixels = 32;
// No page file is anywhere near this; a bigger one is not a page's.
constexpr std::size_t kMostFileBytes = 256u << 20;

}  // namespace

bool readWholeFile(const fs::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    return common::readFileUpTo(path.string(), kMostFileBytes, "a page's file", bytes, error);
}


// The files are read in the order page, script, module, and the first failure ends the reading, so
// `error` speaks of that one. On false, `files` may already hold the earlier ones.
bool readTemplate(const fs::path& folder, PageFiles& files, std::string& error) {
    if (!readWholeFile(folder / kPageFile, files.page, error) ||
        !readWholeFile(folder / kScriptFile, files.script, error) ||
        !readWholeFile(folder / kModuleFile, files.module, error)) {
        return false;
    }
    if (!isWasmModule(files.module)) {
        error = "\"" + (folder / kModuleFile).string() + "\" is not a WebAssembly module";
        return false;
    }
    return true;
}


// The words stay unescaped here, since JSON and HTML need different escaping and doing it twice
// would show the entities themselves.
PageTexts pageTextsOf(const common::ExtendedBlock& presentation, const std::string& fallbackTitle,
                      UntitledArt untitled) {
    const Block& block = presentation.block;
    PageTexts texts;
    texts.record = describeRecord(presentation.extension);
    // A record can be there without a SAUCE part; the art then counts as untitled and without an
    // author.
    if (texts.record && texts.record->sauce) {
        texts.artTitle = texts.record->sauce->title;
        texts.artAuthor = texts.record->sauce->author;
    }
    SongInfo song;
    std::string ignored;
    // A song that cannot be read is no error for the page. Without an end of track it gives
    // neither title nor length, so songTitle stays empty and songSeconds 0.
    if (readSongInfo(std::span<const uint8_t>(block).subspan(formats::kMusicAreaOffset, formats::kMusicAreaSize), song,
                     ignored) &&
        song.hasEndOfTrack) {
        texts.songTitle = shownText(song.title);
        texts.songSeconds = song.lengthSeconds;
    }
    // Title "Reef" and author "Moth" give "Reef by Moth". An author without a title does not reach
    // the page's title, which then comes from the song or the fallback, but the description still
    // names them.
    if (!texts.artTitle.empty()) {
        texts.pageTitle = texts.artAuthor.empty() ? texts.artTitle : texts.artTitle + " by " + texts.artAuthor;
    } else if (!texts.songTitle.empty() && untitled == UntitledArt::TakesTheSongTitle) {
        texts.pageTitle = texts.songTitle;
    } else {
        texts.pageTitle = fallbackTitle;
    }
    texts.description = "Text-mode art" + (texts.artAuthor.empty() ? std::string() : " by " + texts.artAuthor) +
                        " on an emulated DOS PC with VGA" +
                        (texts.songTitle.empty() ? std::string(", with its FM music") : ", with the FM song \"" + texts.songTitle + "\"") +
                        ". Click to play.";
    return texts;
}

// Works in one pass over the input, so the ampersands it adds are not escaped again. Text that has
// been through it must not go through it a second time. Bytes of multi-byte UTF-8 characters match
// no case and pass unchanged.
std::string htmlEscaped(const std::string& text) {
    std::string escaped;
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


std::string presentationJson(const PageTexts& texts) {
    char seconds[32];
    // The length is written as a bare JSON number with two decimals: 83.456 becomes 83.46, and a
    // song without a known length 0.00.
    std::snprintf(seconds, sizeof seconds, "%.2f", texts.songSeconds);
    return "{\n  \"title\": " + jsonQuoted(texts.pageTitle) + ",\n  \"artTitle\": " + jsonQuoted(texts.artTitle) +
           ",\n  \"artAuthor\": " + jsonQuoted(texts.artAuthor) + ",\n  \"songTitle\": " +
           jsonQuoted(texts.songTitle) + ",\n  \"songSeconds\": " + seconds +
           ",\n  \"record\": " + recordAsJson(texts.record, 4) + "\n}\n";
}

std::string recordHtml(const PageTexts& texts) {
    if (!texts.record || !texts.record->sauce) {
        return "";
    }
    const SauceRecord& sauce = *texts.record->sauce;
    std::string fields;
    // Fields without a value get no row. An empty date is kept empty instead of being described,
    // so that its row is dropped too.
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"Title", sauce.title},
                                      {"Author", sauce.author},
                                      {"Group", sauce.group},
                                      {"Date", sauce.date.empty() ? "" : describeSauceDate(sauce.date)}}) {
        if (!value.empty()) {
            fields += "<dt>" + std::string(name) + "</dt><dd>" + htmlEscaped(value) + "</dd>\n";
        }
    }
    std::string comments;
    // Each comment line keeps its line break, blank ones included, because the <pre> around them
    // shows breaks as they are.
    for (const std::string& line : sauce.comments) {
        comments += htmlEscaped(line) + "\n";
    }
    return "<aside id=\"record\"><details><summary>About the art</summary>\n" +
           (fields.empty() ? "" : "<dl>\n" + fields + "</dl>\n") +
           (comments.empty() ? "" : "<pre>" + comments + "</pre>\n") + "</details></aside>";
}

bool checkBaseUrl(const std::string& url, std::string& base, std::string& error) {
    // rfind with position 0 tests only the start of the address. The match is case-sensitive.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // Characters outside ASCII fail whether char is signed or not: as negative values they are
    // below 0x20, as unsigned ones above 0x7F.
    const bool plain = std::ranges::all_of(url, [](char c) {
        return c > 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '<' && c != '>' && c != '\\';
    });
    if (!web || !plain || url.find("://") + 3 >= url.size()) {
        error = "takes an http:// or https:// address without spaces or quotes, not \"" + url + "\"";
        return false;
    }
    base = url.back() == '/' ? url : url + "/";
    return true;
}

std::vector<uint8_t> pageWithHead(const std::vector<uint8_t>& templatePage, const PageTexts& texts,
                                  const std::string& favicon, PosterSize posterSize,
                                  const std::string& baseUrl, const std::string& posterFile,
                                  const std::string& pageFile, const std::string& moreHead,
                                  const std::string& downloads) {
    std::string page(templatePage.begin(), templatePage.end());
    // With an empty baseUrl this is just the file's name, relative to the page.
    const std::string poster = baseUrl + posterFile;
    const std::string title = htmlEscaped(texts.pageTitle);
    const std::string description = htmlEscaped(texts.description);
    std::string head = "<title>" + title + "</title>\n";
    head += "<meta name=\"description\" content=\"" + description + "\">\n";
    head += "<meta property=\"og:type\" content=\"website\">\n";
    head += "<meta property=\"og:title\" content=\"" + title + "\">\n";
    head += "<meta property=\"og:description\" content=\"" + description + "\">\n";
    head += "<meta property=\"og:image\" content=\"" + htmlEscaped(poster) + "\">\n";
    head += "<meta property=\"og:image:width\" content=\"" + std::to_string(posterSize.width) +
            "\">\n<meta property=\"og:image:height\" content=\"" + std::to_string(posterSize.height) + "\">\n";
    if (!baseUrl.empty()) {
        head += "<meta property=\"og:url\" content=\"" + htmlEscaped(baseUrl + pageFile) + "\">\n";
    }
    head += "<meta name=\"twitter:card\" content=\"summary_large_image\">\n";
    head += "<meta name=\"twitter:title\" content=\"" + title + "\">\n";
    head += "<meta name=\"twitter:description\" content=\"" + description + "\">\n";
    head += "<meta name=\"twitter:image\" content=\"" + htmlEscaped(poster) + "\">" + moreHead;
    // Replaces the first exact match only, and does nothing when there is none, so the template's
    // wording and these strings must change together. Escaped words put in earlier hold no raw <
    // or double quote, so a title cannot be taken for a later placeholder.
    const auto replace = [&page](const std::string& from, const std::string& to) {
        const std::size_t at = page.find(from);
        if (at != std::string::npos) {
            page.replace(at, from.size(), to);
        }
    };
    replace("<title>textshow</title>", head);
    replace("<link rel=\"icon\" href=\"data:,\">", "<link rel=\"icon\" type=\"image/png\" href=\"" + favicon + "\">");
    if (!downloads.empty()) {
        replace("<nav id=\"downloads\" hidden></nav>", downloads);
    }
    // Without a record the template's hidden <aside> stays as it is.
    if (const std::string record = recordHtml(texts); !record.empty()) {
        replace("<aside id=\"record\" hidden></aside>", record);
    }
    if (posterFile != kPosterFile) {
        replace("url(\"poster.png\")", "url(\"" + posterFile + "\")");
    }
    return {page.begin(), page.end()};
}

int prepareOutputFolder(const std::string& output, const std::string& templateFolder, common::StagedFolder& staged) {
    std::error_code code;
    // For an output that does not exist yet, equivalent reports an error through `code` and
    // returns false, so a new folder passes on to the next check.
    if (fs::equivalent(output, templateFolder, code)) {
        reportError("web: the output \"" + output + "\" is the template's folder; give another");
        return kExitUsage;
    }
    // A page replaces an earlier page whole; a folder of other files is a
    // person's, which it does not take.
    if (!common::isAbsentOrEmpty(output) && !fs::exists(fs::path(output) / kModuleFile, code)) {
        reportError("web: \"" + output + "\" holds files that are not a page's (it has no " + kModuleFile +
                    "): give a new folder, or an empty one");
        return kExitUsage;
    }
    // Staging begins only after both checks have passed, so a refused folder has had nothing
    // staged for it.
    std::string error;
    if (!staged.open(output, error)) {
        reportError(error);
        return kExitOutput;
    }
    return 0;
}

bool writePngFile(const std::string& path, const PosterImage& image, std::string& error) {
    return frontend::writePng(path, image.pixels.data(), image.width, image.height, error);
}

bool writeFaviconFile(const PosterImage& poster, const fs::path& path, std::string& error) {
    return writePngFile(path.string(), faviconOf(poster, kFaviconPixels), error);
}

bool faviconDataUrlOfFile(const fs::path& path, std::string& url, std::string& error) {
    std::vector<uint8_t> bytes;
    // The result is kept until after the removal, so the file goes away whether or not it could be
    // read. A failed removal is not reported.
    const bool read = readWholeFile(path, bytes, error);
    std::error_code ignored;
    fs::remove(path, ignored);
    if (!read) {
        return false;
    }
    url = "data:image/png;base64," + base64(bytes);
    return true;
}

bool faviconDataUrl(const PosterImage& poster, const fs::path& folder, std::string& url, std::string& error) {
    // The name is fixed, so calls that share a folder must not overlap.
    const fs::path path = folder / ".textshow-favicon.png";
    // A failed write may leave part of a file, which is removed here; after a good one
    // faviconDataUrlOfFile does the removing.
    if (!writeFaviconFile(poster, path, error)) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return false;
    }
    return faviconDataUrlOfFile(path, url, error);
}

// The advice about --template is added only for the default template; someone who named a folder
// already knows the option.
std::string templateError(const std::string& error, bool defaultTemplate) {
    return "template: " + error +
           (defaultTemplate ? " (this tool was built without the web player, or it was moved; give the folder of "
                              "one with --template DIR)"
                            : "");
}

}  // namespace author
