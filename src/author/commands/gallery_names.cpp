/*
 * Gives each gallery source a caption and a page name, in the order of the sources. All file names
 * are gathered first, because whether a stem is enough depends on the others. Page names are then
 * made safe for addresses and kept distinct without regard to ASCII case.
 */
#include "author/commands/gallery_names.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace author {

namespace fs = std::filesystem;

namespace {

// The gallery's own files' names, which no page takes.
constexpr const char* kReservedNames[] = {"index", "textshow"};

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return text;
}

bool reserved(const std::string& page) {
    return std::ranges::any_of(kReservedNames, [&page](const char* name) { return lowerCase(page) == name; });
}

// The file's own name: a folder given with a trailing '/' (a page's) by the
// folder's name.
fs::path fileNameOf(std::string source) {
    // A path ending in '/' has an empty filename(), so the slashes go first; "/" alone is left as
    // it is.
    while (source.size() > 1 && source.back() == '/') {
        source.pop_back();
    }
    return fs::path(source).filename();
}

}  // namespace

std::string addressSafeName(const std::string& name) {
    std::string safe;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // A leading dot is encoded, so ".a" becomes "~2Ea". '~' is encoded too, which keeps
        // different names different.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && i > 0);
        if (plain) {
            safe += c;
        } else {
            char code[4];
            // The cast keeps bytes above 127 to two digits where char is signed; the buffer holds
            // just '~', two digits and the terminator.
            std::snprintf(code, sizeof code, "~%02X", static_cast<unsigned char>(c));
            safe += code;
        }
    }
    return safe;
}

std::vector<GalleryName> galleryNames(const std::vector<std::string>& sources) {
    std::vector<fs::path> files;
    for (const std::string& source : sources) {
        files.push_back(fileNameOf(source));
    }
    std::vector<GalleryName> names;
    std::set<std::string> taken;
    for (const fs::path& file : files) {
        const std::string stem = file.stem().string();
        // The stem, unless another file of another name shares it.
        const bool stemShared = std::ranges::any_of(
            files, [&](const fs::path& other) { return other.stem().string() == stem && other != file; });
        GalleryName name;
        // song.exe and song.bin keep their full names. Two files both called song.exe, from
        // different folders, are each captioned "song" and told apart by the page number below.
        name.caption = stemShared || stem.empty() ? file.string() : stem;
        std::string page = addressSafeName(name.caption);
        if (reserved(page)) {
            // "index.exe" gets the page "index.exe", while a file called just "index" gets
            // "show-index".
            page = reserved(addressSafeName(file.string())) ? "show-" + page : addressSafeName(file.string());
        }
        name.page = page;
        // Three pages called "song" become song, song-2 and song-3; the captions stay the same.
        for (int copy = 2; taken.contains(lowerCase(name.page)); ++copy) {
            name.page = page + "-" + std::to_string(copy);
        }
        taken.insert(lowerCase(name.page));
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace author
