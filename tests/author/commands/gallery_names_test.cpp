// A gallery's names: captions are the files' own names (the extension kept
// where two files share a stem), page names keep them readable in an
// address-safe alphabet, and no two pages share a name, even on a file
// system blind to case, nor take the gallery's own files' names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/commands/gallery_names.h"

namespace {

struct NamesCase {
    const char* what;
    std::vector<std::string> sources;
    std::vector<std::string> captions;
    std::vector<std::string> pages;
};

TEST(GalleryNames, CaptionsKeepTheFilesNamesAndPagesAreSafeAndUnique) {
    const NamesCase cases[] = {
        {"stems alone where they are unique", {"art/endoom.bin", "art/bs-alove.ans"}, {"endoom", "bs-alove"},
         {"endoom", "bs-alove"}},
        {"a shared stem keeps the extensions",
         {"art/bs-alove.bin", "art/bs-alove.xb", "art/endoom.bin"},
         {"bs-alove.bin", "bs-alove.xb", "endoom"},
         {"bs-alove.bin", "bs-alove.xb", "endoom"}},
        {"the same name twice", {"a/endoom.bin", "b/endoom.bin"}, {"endoom", "endoom"}, {"endoom", "endoom-2"}},
        {"a byte outside the alphabet is ~ and its hex digits",
         {"pack/cl!-al02.ans", "pack/my art~1.ans", "pack/.hidden.ans"},
         {"cl!-al02", "my art~1", ".hidden"},
         {"cl~21-al02", "my~20art~7E1", "~2Ehidden"}},
        {"a page named as the gallery's own files takes the file's whole name",
         {"x/index.ans", "x/textshow", "x/TextShow.wasm"},
         {"index", "textshow", "TextShow"},
         {"index.ans", "show-textshow", "TextShow.wasm"}},
        {"names told apart only by case are told apart",
         {"pack/Intro.ans", "pack/intro.bin"},
         {"Intro", "intro"},
         {"Intro", "intro-2"}},
        {"a folder given with its slash goes by the folder's name", {"pages/mine/", "pages/mine.ans"},
         {"mine", "mine.ans"}, {"mine", "mine.ans"}},
        {"a made name that is taken moves on", {"a/x.ans", "b/x.ans", "c/x-2.ans"}, {"x", "x", "x-2"},
         {"x", "x-2", "x-2-2"}},
    };
    for (const NamesCase& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<std::string> captions;
        std::vector<std::string> pages;
        for (const author::GalleryName& name : author::galleryNames(test.sources)) {
            captions.push_back(name.caption);
            pages.push_back(name.page);
        }
        EXPECT_EQ(captions, test.captions);
        EXPECT_EQ(pages, test.pages);
    }
}

}  // namespace
