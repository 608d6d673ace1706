#pragma once

// The pieces of a presentation's web page that the web command and the
// gallery share: the page's files from the template, the words the page
// says (from the art's SAUCE record or the song), its head (title, favicon,
// link preview), presentation.json, and the poster and favicon files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "author/commands/commands.h"
#include "author/commands/presentation_inputs.h"
#include "author/commands/record_report.h"
#include "author/commands/web_poster.h"
#include "common/staged_folder.h"

namespace author {

inline constexpr const char* kPageFile = "index.html";
inline constexpr const char* kScriptFile = "textshow.js";
inline constexpr const char* kModuleFile = "textshow.wasm";
inline constexpr const char* kPosterFile = "poster.png";
inline constexpr const char* kDetailsFile = "presentation.json";

bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);

struct PageFiles {
    std::vector<uint8_t> page;
    std::vector<uint8_t> script;
    std::vector<uint8_t> module;
};

// The page, script and module in `folder`; the module must be one.
bool readTemplate(const std::filesystem::path& folder, PageFiles& files, std::string& error);
// The message for a template that could not be read.
std::string templateError(const std::string& error, bool defaultTemplate);

// The page's words: the art's SAUCE title and author when it had them, else
// the song's CMF title (or a name of its own, in a gallery), else the
// program's name; and the art's whole record, as the presentation carries
// it.
struct PageTexts {
    std::string artTitle;
    std::string artAuthor;
    std::string songTitle;
    double songSeconds = 0.0;
    std::string pageTitle;
    std::string description;
    std::optional<RecordReport> record;
};

// Where an untitled piece's page takes its title from.
enum class UntitledArt {
    TakesTheSongTitle,  // a page of its own: the song's title, else the fallback
    TakesTheFallback,   // a gallery's: the file's name, so that pieces sharing a song are told apart
};

// `fallbackTitle` is the page's title when neither the art nor (as
// `untitled` says) the song names one.
PageTexts pageTextsOf(const common::ExtendedBlock& presentation, const std::string& fallbackTitle = "textshow",
                      UntitledArt untitled = UntitledArt::TakesTheSongTitle);

// Text as HTML shows it, in an element or a quoted attribute.
std::string htmlEscaped(const std::string& text);
std::string presentationJson(const PageTexts& texts);
// The art's SAUCE record as the page shows it: its title, author, group,
// date and comments, every one escaped (they are anyone's text), in a
// <details> that opens on a click; empty for none.
std::string recordHtml(const PageTexts& texts);

// An address a link preview can fetch the poster from: http or https, with
// no characters that would need escaping, ending in one "/".
bool checkBaseUrl(const std::string& url, std::string& base, std::string& error);

// The template's page with its title, favicon and link preview filled in:
// what the template has as "<title>textshow</title>" and "<link rel=\"icon\"
// href=\"data:,\">" is replaced; a template without them keeps its own.
// The link preview gives `poster`'s size (640 wide for 8-dot cells);
// `posterFile` replaces the page's poster.png; `pageFile` is the page's own
// name under `baseUrl`; `moreHead` follows the link preview; `downloads`
// takes the place of the template's empty <nav id="downloads" hidden></nav>;
// the art's record (recordHtml) that of its empty <aside id="record"
// hidden></aside>, when the texts have one.
std::vector<uint8_t> pageWithHead(const std::vector<uint8_t>& templatePage, const PageTexts& texts,
                                  const std::string& favicon, PosterSize poster, const std::string& baseUrl,
                                  const std::string& posterFile = kPosterFile, const std::string& pageFile = "",
                                  const std::string& moreHead = "", const std::string& downloads = "");

// Stages the folder a page (or a gallery) is written to: its files go into
// `staged`, which replaces the folder whole when committed. Returns 0, or
// the exit code after saying why: the folder is the template's, holds
// files that are not a page's, or cannot be staged.
int prepareOutputFolder(const std::string& output, const std::string& templateFolder, common::StagedFolder& staged);

bool writePngFile(const std::string& path, const PosterImage& image, std::string& error);
// The favicon as a data URL, made through a file in `folder` that is
// removed again.
bool faviconDataUrl(const PosterImage& poster, const std::filesystem::path& folder, std::string& url,
                    std::string& error);
// The same in two steps, for a favicon made long before its page is: its
// PNG file at `path`, and later that file as a data URL (the file is
// removed).
bool writeFaviconFile(const PosterImage& poster, const std::filesystem::path& path, std::string& error);
bool faviconDataUrlOfFile(const std::filesystem::path& path, std::string& url, std::string& error);

// textshow-author web --gallery (the request's sources, the template read
// from `templateFolder`, `baseUrl` checked).
int runGallery(const WebRequest& request, const std::string& templateFolder, bool defaultTemplate,
               const std::string& baseUrl);

}  // namespace author
