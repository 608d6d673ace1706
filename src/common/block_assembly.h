#pragma once

// The one assembler of presentation blocks (see formats/block_layout.h for
// their layout), used by the build tools for the built-in block and by the
// authoring tool for a person's: a screen image, the option bytes, and
// optionally a font and a song, written into their areas. It also makes
// the block's extension (formats/block_extension.h) of a tall screen, and
// puts an extension at the end of an executable with the trailer its
// player looks for there.

#include <stdint.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/block_extension.h"
#include "formats/block_layout.h"

namespace common {

// A whole block's bytes.
using BlockBytes = std::array<uint8_t, formats::kBlockSize>;
using BlockOptions = std::array<uint8_t, formats::kOptionsSize>;

struct BlockParts {
    std::span<const uint8_t> screen;  // Exactly formats::kScreenImageSize bytes.
    BlockOptions options{};
    std::optional<std::span<const uint8_t>> font;  // Exactly formats::kFontImageSize bytes.
    std::optional<std::span<const uint8_t>> song;  // 1 to formats::kMusicAreaSize bytes; 'M' follows it.
};

// A block whose font and music areas hold their filler (and whose screen
// and options are zero).
BlockBytes blockOfFiller();

// Writes the parts into `block`: the screen and options always, the font
// and the song when given; an area whose part is not given keeps what
// `block` holds. On failure returns false with `error` saying which part is
// wrong, and leaves `block` untouched.
bool placeBlockParts(const BlockParts& parts, BlockBytes& block, std::string& error);

// A new block of the parts: the areas a part does not fill hold filler.
bool buildBlock(const BlockParts& parts, BlockBytes& block, std::string& error);

// A block and the extension that follows it (empty for a standard block).
struct ExtendedBlock {
    BlockBytes block{};
    std::vector<uint8_t> extension;
};

// An extended block's bytes as a file holds them: the block, then at once
// its extension.
std::vector<uint8_t> extendedBlockBytes(const ExtendedBlock& extended);

// How the art is shown where it asks for more than the standard block's
// showing. As it stands (all off) the extension is of version 1.
struct ArtDisplay {
    bool iceColours = false;     // attribute bit 7 a bright background, not blink
    bool eightDotCells = false;  // 8 dots a cell rather than 9
    // The art's 16 colours, red, green, blue 0-63 each, for colours 0-15.
    std::optional<std::array<uint8_t, formats::extension::kPaletteSize>> palette;
    // The art's font: 256 glyphs of fontHeight (1-32) lines; none, the
    // block's own.
    uint8_t fontHeight = formats::extension::kBlockFont;
    std::vector<uint8_t> font;
};

bool asksForMoreThanTheBlock(const ArtDisplay& display);

// A tall screen: its cells, 80 to a row and character then attribute, as
// many rows as there are (formats::extension::kMinimumRows to kMaximumRows),
// and the self-scroll byte (sixteenths of a scan line a frame, 0 for off).
struct TallScreenParts {
    std::span<const uint8_t> cells;  // none: the extension carries no tall screen
    uint8_t selfScroll = 0;
    bool loopSong = false;  // the song starts again at its end while the player waits
    ArtDisplay display{};
    // The art's SAUCE record as it came (end-of-file mark, comment block,
    // record), carried for the tool to give back; none, nothing carried.
    std::span<const uint8_t> record{};
};


// Reads a whole extension (the bytes after a block) with the format's one
// reader: Absent for none, Valid with `screen` filled in for one that reads.
formats::extension::Check readExtension(std::span<const uint8_t> extension, formats::extension::TallScreen& screen);

// The extension that carries the tall screen: in version 1's layout, or
// version 2's when the display asks for more than the block or there is a
// record to carry. False with
// `error` when the cells are not whole rows or not a tall screen's number
// of them, or the font or palette is not one the format holds.
bool buildExtension(const TallScreenParts& parts, std::vector<uint8_t>& extension, std::string& error);

// Appends `extension` and the trailer that gives its size to an
// executable's bytes: the player finds it from its file's last 12 bytes.
void appendExtensionWithTrailer(std::vector<uint8_t>& executable, std::span<const uint8_t> extension);

// What an executable's bytes carry at their end: the executable's own
// bytes (those before any extension) and the extension (empty for none).
struct CarriedExtension {
    std::size_t executableSize = 0;
    std::span<const uint8_t> extension;
};

// Finds the extension and trailer at the end of `executable`, as the
// player reads them. A file whose last bytes are no trailer carries none.
// False with `error` when the trailer is there but lies: it gives more
// bytes than the file holds before it, or bytes that are not an extension
// that reads.
bool findCarriedExtension(std::span<const uint8_t> executable, CarriedExtension& carried, std::string& error);

}  // namespace common
