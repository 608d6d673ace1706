#pragma once

// What a presentation block holds, for info and extract: its options by
// name and its song's header.

#include <optional>
#include <string>

#include "author/commands/presentation_inputs.h"
#include "author/songs/song_check.h"

namespace author {

struct BlockReport {
    std::string openEffect;
    std::string revealEffect;
    std::string closeEffect;
    uint8_t promptRow = 0;
    bool customFont = false;
    std::array<uint8_t, 5> options{};
    std::optional<SongInfo> song;  // when the music area starts with the CMF "C"
    std::string songProblem;       // why the song's header could not be read
};

BlockReport describeBlock(const Block& block);
std::string reportAsText(const BlockReport& report);
std::string reportAsJson(const BlockReport& report);
// The options alone, as extract writes them.
std::string optionsAsJson(const BlockReport& report);

}  // namespace author
