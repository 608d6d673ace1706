#pragma once

// What a person gives the authoring tool for a presentation (a screen, and
// optionally a font, a song and option values), and the block made of them.
// Whatever is not given stays as the template's block has it (its song, its
// font area); options not given take the built-in presentation's values.
// The art's record (SAUCE, an XBin's header) says how it is shown, as the
// block's extension carries it; the extension carries the SAUCE record's
// own bytes too, for the tool to give the art back as it came.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "author/commands/art_display_choice.h"
#include "author/importers/screen_import.h"
#include "author/songs/midi_to_cmf.h"
#include "common/block_assembly.h"
#include "formats/block_layout.h"
#include "formats/presentation_options.h"

namespace author {

using Block = common::BlockBytes;

struct PresentationInputs {
    std::string screenPath;
    std::string fontPath;
    std::string songPath;
    std::string bankPath;  // for a MIDI song: the OPL2 bank (empty: the built-in one)
    MidiConversionOptions midiOptions;  // for a MIDI song: how it is made to fit
    std::string templatePath;  // empty: the textshow beside this tool
    std::optional<uint8_t> openEffect;
    std::optional<uint8_t> revealEffect;
    std::optional<uint8_t> closeEffect;
    std::optional<uint8_t> promptRow;
    bool customFont = false;
    // The art's rows and columns kept (--rows, --columns): all rows, and
    // the first 80 columns, unless chosen.
    ArtWindow window;
    // The tall screen's self-scroll byte (--self-scroll); none: the
    // default speed (self_scroll_speed.h).
    std::optional<uint8_t> selfScroll;
    // Whether the song starts again whenever it ends at the prompt (--loop,
    // --no-loop; off unless asked).
    bool loopSong = false;
    // How the art is shown where the options override its record (--ice,
    // --no-ice, --letter-spacing, --font-height, --palette).
    ArtDisplayOptions display;
};

// A new presentation's options (formats::kNewPresentationOptions): as the
// built-in presentation's, but no prompt line.
using formats::kNewPresentationOptions;

// The last row the player draws its prompt on (formats::kLastPromptRow).
using formats::kLastPromptRow;

// The player executable installed beside this tool.
std::string defaultTemplatePath();
std::string templatePathOf(const PresentationInputs& inputs);
// The DOS player built beside this tool (dos/TEXTSHOW.EXE), or installed
// with it (share/textshow/dos/TEXTSHOW.EXE).
std::string defaultDosTemplatePath();
// The DOS FM driver to go beside a DOS copy: TEXTFM.COM beside its
// template (the build's and the installed one's own), else the tool's.
std::string dosDriverPathFor(const std::string& dosTemplatePath);
// The web page's files built beside this tool (web/: index.html,
// textshow.js, textshow.wasm), or installed with it (share/textshow/web/).
std::string defaultWebTemplatePath();

// Builds the block: imports the screen (and its font, for an XBin), the
// font and the song, and sets the options. Art of more than 25 rows kept
// gives the block an extension of its tall screen, whose first 25 rows the
// block's screen holds. Warnings are the importers'.
bool assembleBlock(const PresentationInputs& inputs, const Block& templateBlock, common::ExtendedBlock& presentation,
                   std::vector<std::string>& warnings, std::string& error);

}  // namespace author
