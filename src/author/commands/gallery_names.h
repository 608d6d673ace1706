#pragma once

// The names a gallery gives its presentations. A caption is the file's own
// name, its stem, or the whole name where another file given shares the
// stem (bs-alove.bin beside bs-alove.xb). The page's files are named after
// the caption in an alphabet safe in an address and on any file system:
// letters, digits, '-', '_' and '.' stand for themselves, every other byte
// is '~' and its two hex digits ("cl!-al02" is "cl~21-al02", "~" itself
// "~7E", a leading '.' "~2E"), so distinct captions keep distinct names and
// each name still reads as its file's. Names that differ only in case are
// told apart too ("-2", "-3" after the later), since some file systems do
// not, and so are the names of the gallery's own files (index.html and the
// shared player's textshow.js).

#include <string>
#include <vector>

namespace author {

struct GalleryName {
    std::string caption;
    std::string page;  // without an extension: the page is page + ".html"
};

// The names of `sources`, in their order.
std::vector<GalleryName> galleryNames(const std::vector<std::string>& sources);

// `name` in the alphabet above.
std::string addressSafeName(const std::string& name);

}  // namespace author
