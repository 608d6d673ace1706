#pragma once

// What a presentation block holds, for info and extract: its options by
// name, its song's header, and the tall screen and the art's record of its
// extension.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "author/commands/presentation_inputs.h"
#include "author/commands/record_report.h"
#include "author/songs/song_check.h"

namespace author {

struct TallScreenReport {
    uint16_t rows = 0;
    uint8_t selfScroll = 0;  // the extension's byte
    double selfScrollRowsPerSecond = 0.0;
    std::span<const uint8_t> cells;  // every row's, within the extension given
};

// The tall screen an extension describes, read by its one reader; nothing
// for an extension that is empty, carries no tall screen or does not read.
std::optional<TallScreenReport> describeTallScreen(std::span<const uint8_t> extension);
// Whether an extension that reads asks for the song to loop at the prompt.
bool extensionLoopsSong(std::span<const uint8_t> extension);

// How the extension says the art is shown (version 2): a version 1
// extension, or none, shows it as the standard block does.
struct ArtDisplayReport {
    uint16_t version = 0;  // the extension's; 0 for none
    bool iceColours = false;
    bool eightDotCells = false;
    bool ownPalette = false;
    uint8_t fontHeight = 0;  // 0: the block's font
    uint16_t rowsShown = 25;
};
ArtDisplayReport describeArtDisplay(std::span<const uint8_t> extension);

struct BlockReport {
    std::string openEffect;
    std::string revealEffect;
    std::string closeEffect;
    uint8_t promptRow = 0;
    bool customFont = false;
    std::array<uint8_t, 5> options{};
    std::optional<SongInfo> song;  // when the music area starts with the CMF "C"
    std::string songProblem;       // why the song's header could not be read
    std::optional<TallScreenReport> tallScreen;
    bool loopsSong = false;
    ArtDisplayReport display;
    std::optional<RecordReport> record;  // the art's record the extension carries
};

BlockReport describeBlock(const Block& block);
// With the tall screen of the presentation's extension.
BlockReport describeBlock(const common::ExtendedBlock& presentation);
std::string reportAsText(const BlockReport& report);
std::string reportAsJson(const BlockReport& report);
// The options alone, as extract writes them.
std::string optionsAsJson(const BlockReport& report);

}  // namespace author
