#pragma once

// The gallery's grid page: a thumbnail for each presentation (its poster,
// its file's name, the art's title and author, and what it does), linking
// to its page. The arrow keys move between the thumbnails; coming back from
// a page (its Escape) focuses the thumbnail that opened it, at the scroll
// position the grid was left at; on a phone the grid has two columns.

#include <string>
#include <vector>

namespace author {

struct GridTile {
    std::string page;      // the page's name, without ".html"
    std::string caption;   // the file's own name
    std::string byline;    // the art's title and author, when it names them
    std::string alt;       // the thumbnail's text: the art's title and author, else the caption
    std::vector<std::string> details;  // rows, song length and effects, as read
};

std::string galleryGrid(const std::string& title, const std::vector<GridTile>& tiles);

}  // namespace author
