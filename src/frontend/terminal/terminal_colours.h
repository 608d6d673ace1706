#pragma once

// How many colours the terminal shows, from what its environment and the
// terminfo database say, for the painter to follow it down:
//   - no colour when NO_COLOR is set and not empty (the no-color.org
//     convention), or when TERM is unset, empty or "dumb";
//   - 24-bit colour when COLORTERM is "truecolor" or "24bit", or when
//     terminfo gives TERM direct colour (the RGB flag, or 2^24 colours);
//   - else terminfo's "colors" for TERM: 256 or more gives the 256-colour
//     palette, 8 or more the 16 ANSI colours, fewer (vt100) no colour;
//   - a TERM that terminfo does not know gives the 256-colour palette when
//     its name says "256color", else the 16 ANSI colours.

#include <optional>
#include <string>

namespace frontend {

enum class TerminalColours {
    TrueColour,  // 24-bit SGR colours, the DAC's own
    Palette256,  // the nearest of the 256-colour palette's cube and greys
    Ansi16,      // the nearest of the 16 ANSI colours
    None,        // the characters alone, in the terminal's own colours
};

// The variables that tell; an unset one is nullopt.
struct TerminalEnvironment {
    std::optional<std::string> term;
    std::optional<std::string> colourTerm;  // COLORTERM
    std::optional<std::string> noColour;    // NO_COLOR
};

TerminalEnvironment environmentOfProcess();

// What the terminfo database says about a terminal type's colours.
struct TerminfoColours {
    bool known = false;         // the database has the type
    int colours = -1;           // its "colors"; -1 when it gives none
    bool directColour = false;  // its "RGB" flag: colours given as 24-bit values
};

TerminfoColours terminfoColoursOf(const std::string& term);

// The colours for a terminal of type `term` with this terminfo entry.
TerminalColours coloursOfTerminfo(const std::string& term, const TerminfoColours& entry);

// The colours for this environment, asking the terminfo database when the
// variables alone do not settle it.
TerminalColours coloursOfEnvironment(const TerminalEnvironment& environment);

// "24-bit colour", "256 colours", "16 colours" or "no colour".
const char* nameOf(TerminalColours colours);

}  // namespace frontend
