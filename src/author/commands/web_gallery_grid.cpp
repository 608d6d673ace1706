/*
 * Returns the gallery's index page as one string, with its style and script inline: galleryGrid
 * joins the escaped title, a list item for each tile and the script. In the browser the script
 * finds the links through the list's id "grid", and tells which page the viewer came back from by
 * comparing the address's fragment with each link's href. Markup, style and script therefore
 * depend on each other, and a changed id, class or href form has to be changed wherever it is
 * used.
 */
#include "author/commands/web_gallery_grid.h"

#include "author/commands/web_page_parts.h"

namespace author {

namespace {

// The number of columns follows the window's width, so the script measures how many links share
// the first row's top instead of assuming a number. The fixed aspect ratio gives an image its
// height before it has loaded, so a restored scroll position still lands on the same row.
constexpr const char* kGridStyle =
    "  body { margin: 0; padding: 16px; background: #000; color: #aaa; font: 14px/1.4 monospace; }\n"
    "  h1 { color: #fff; font-size: 20px; font-weight: normal; margin: 0 0 16px; }\n"
    "  ol { list-style: none; margin: 0; padding: 0; display: grid; gap: 16px;\n"
    "       grid-template-columns: repeat(auto-fill, minmax(240px, 1fr)); }\n"
    "  a { display: block; color: inherit; text-decoration: none; padding: 6px; border: 2px solid transparent;\n"
    "      overflow-wrap: anywhere; }\n"
    "  a:focus, a:hover { border-color: #55f; outline: none; background: #001; }\n"
    "  img { display: block; width: 100%; aspect-ratio: 4 / 3; image-rendering: pixelated; background: #111; }\n"
    "  .title { display: block; color: #fff; margin-top: 6px; }\n"
    "  .byline { display: block; }\n"
    // A phone's width holds two thumbnails a row, still large enough to
    // tell the art apart.
    "  @media (max-width: 600px) {\n"
    "    body { padding: 8px; font-size: 12px; }\n"
    "    ol { gap: 6px; grid-template-columns: repeat(2, minmax(0, 1fr)); }\n"
    "    a { padding: 3px; }\n"
    "  }\n";

// The arrows move between the thumbnails (up and down by a row of the
// grid); Enter opens the one chosen, as any link. A page goes back to
// index.html#PAGE.html: that thumbnail takes the focus again, and the
// scroll position saved when the grid was left comes back with it.
constexpr const char* kGridScript =
    "(function () {\n"
    "  const links = Array.from(document.querySelectorAll('#grid a'));\n"
    "  const scrollKey = 'textshow-gallery-scroll:' + location.pathname;\n"
    "  if (links.length === 0) return;\n"
    "  const back = links.find(function (l) { return '#' + l.getAttribute('href') === location.hash; });\n"
    "  const saved = sessionStorage.getItem(scrollKey);\n"
    "  if (back && saved !== null) {\n"
    "    window.scrollTo(0, Number(saved));\n"
    "    back.focus({preventScroll: true});\n"
    "  } else {\n"
    "    (back || links[0]).focus();\n"
    "  }\n"
    "  window.addEventListener('pagehide', function () {\n"
    "    sessionStorage.setItem(scrollKey, String(window.scrollY));\n"
    "  });\n"
    "  function columns() {\n"
    "    const top = links[0].getBoundingClientRect().top;\n"
    "    return Math.max(1, links.filter(function (l) { return l.getBoundingClientRect().top === top; }).length);\n"
    "  }\n"
    "  window.addEventListener('keydown', function (event) {\n"
    "    const at = links.indexOf(document.activeElement);\n"
    "    const step = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns(), ArrowDown: columns()}[event.key];\n"
    "    if (step === undefined) return;\n"
    "    event.preventDefault();\n"
    "    links[Math.min(links.length - 1, Math.max(0, (at < 0 ? 0 : at) + step))].focus();\n"
    "  });\n"
    "})();\n";

}  // namespace

// A tile's page name goes into both addresses as given, so it must be fit for them: "fish" gives
// fish.html and fish.png. The order of the tiles is the order the arrow keys follow.
std::string galleryGrid(const std::string& title, const std::vector<GridTile>& tiles) {
    const std::string shownTitle = htmlEscaped(title);
    // The empty data: icon keeps browsers from asking the server for a favicon.ico.
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>" + shownTitle + "</title>\n<link rel=\"icon\" href=\"data:,\">\n<style>\n" +
                       kGridStyle + "</style>\n</head>\n<body>\n<h1>" + shownTitle + "</h1>\n<ol id=\"grid\">\n";
    for (const GridTile& tile : tiles) {
        std::string details;
        for (const std::string& detail : tile.details) {
            // The separator is markup, so it is added outside htmlEscaped, which would escape its
            // ampersand. It goes before a detail only when something is already there, so none
            // leads or trails a lone detail.
            details += (details.empty() ? "" : " &middot; ") + htmlEscaped(detail);
        }
        const std::string byline =
            tile.byline.empty() ? "" : "<span class=\"byline\">" + htmlEscaped(tile.byline) + "</span>";
        html += "<li><a href=\"" + tile.page + ".html\"><img src=\"" + tile.page + ".png\" alt=\"" +
                htmlEscaped(tile.alt) + "\" loading=\"lazy\"><span class=\"title\">" + htmlEscaped(tile.caption) +
                "</span>" + byline + "<span>" + details + "</span></a></li>\n";
    }
    // The script follows the list because it looks for the links as soon as it runs; with no tiles
    // it finds none and returns early.
    return html + "</ol>\n<script>\n" + kGridScript + "</script>\n</body>\n</html>\n";
}

}  // namespace author
