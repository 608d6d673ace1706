#pragma once

// A song's title, composer or remarks as a report or a page shows them: a
// CMF string runs to its NUL, so a song may carry thousands of characters in
// one; where they are shown they are cut, with an ellipsis saying so.

#include <cstddef>
#include <string>

namespace author {

// The most characters of one such string shown.
constexpr std::size_t kMostShownCharacters = 120;

// `text` (printable ASCII, as the song reader gives it) cut to
// kMostShownCharacters, the last of them an ellipsis when it was longer.
inline std::string shownText(const std::string& text) {
    if (text.size() <= kMostShownCharacters) {
        return text;
    }
    return text.substr(0, kMostShownCharacters - 1) + "\u2026";
}

}  // namespace author
