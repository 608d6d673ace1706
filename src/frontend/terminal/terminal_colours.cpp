#include "frontend/terminal/terminal_colours.h"

#include <unistd.h>

#include <cstdlib>

// Last: term.h makes every terminfo capability's name a macro.
#include <term.h>

namespace frontend {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// What setupterm returns when it found the entry: curses.h's OK, which
// term.h alone does not define.
constexpr int kSetuptermFound = 0;

// A terminfo entry for 24-bit colour says it has this many.
constexpr int kDirectColours = 1 << 24;
constexpr int kPaletteColours = 256;
// An entry with the eight ANSI colours gets their bright forms too (SGR
// 90-97 and 100-107): xterm, tmux, screen and the Linux console all take
// them, though the classic entries count only eight.
constexpr int kAnsiColours = 8;

}  // namespace

TerminalEnvironment environmentOfProcess() {
    return {variable("TERM"), variable("COLORTERM"), variable("NO_COLOR")};
}

TerminfoColours terminfoColoursOf(const std::string& term) {
    // setupterm makes the entry the current terminal; whatever was current
    // before (nothing, in textshow) is put back and ours is let go.
    TERMINAL* const before = cur_term;
    int status = 0;
    if (setupterm(term.c_str(), STDOUT_FILENO, &status) != kSetuptermFound) {
        return {};
    }
    TerminfoColours entry;
    entry.known = true;
    const int colours = tigetnum("colors");
    entry.colours = colours >= 0 ? colours : -1;  // -2 would mean "not a number"
    entry.directColour = tigetflag("RGB") > 0;    // -1: not a flag
    TERMINAL* const ours = set_curterm(before);
    del_curterm(ours);
    return entry;
}

TerminalColours coloursOfTerminfo(const std::string& term, const TerminfoColours& entry) {
    if (!entry.known) {
        return term.find("256color") != std::string::npos ? TerminalColours::Palette256 : TerminalColours::Ansi16;
    }
    if (entry.directColour || entry.colours >= kDirectColours) {
        return TerminalColours::TrueColour;
    }
    if (entry.colours >= kPaletteColours) {
        return TerminalColours::Palette256;
    }
    if (entry.colours >= kAnsiColours) {
        return TerminalColours::Ansi16;
    }
    return TerminalColours::None;
}

TerminalColours coloursOfEnvironment(const TerminalEnvironment& environment) {
    if (environment.noColour && !environment.noColour->empty()) {
        return TerminalColours::None;
    }
    if (!environment.term || environment.term->empty() || *environment.term == "dumb") {
        return TerminalColours::None;
    }
    if (environment.colourTerm && (*environment.colourTerm == "truecolor" || *environment.colourTerm == "24bit")) {
        return TerminalColours::TrueColour;
    }
    return coloursOfTerminfo(*environment.term, terminfoColoursOf(*environment.term));
}

const char* nameOf(TerminalColours colours) {
    switch (colours) {
    case TerminalColours::TrueColour: return "24-bit colour";
    case TerminalColours::Palette256: return "256 colours";
    case TerminalColours::Ansi16: return "16 colours";
    case TerminalColours::None: return "no colour";
    }
    return "";
}

}  // namespace frontend
