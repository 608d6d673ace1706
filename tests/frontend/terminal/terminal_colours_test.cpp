/*
 * Checks how the colours a terminal gets are chosen from TERM, COLORTERM, NO_COLOR and the
 * terminfo database. The first test makes the whole choice from an environment, the second looks
 * entries up by terminal type, and the third hands ready-made entries to the last step, so that it
 * needs none of those types installed. The first two depend on the terminfo entries of the machine
 * they run on.
 */
#include "frontend/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using frontend::TerminalColours;
using frontend::TerminalEnvironment;
using frontend::TerminfoColours;

// Set values are quoted, so that a failure message tells an empty variable, shown as "", from one
// that is unset.
std::string describe(const TerminalEnvironment& environment) {
    const auto shown = [](const std::optional<std::string>& value) {
        return value ? "\"" + *value + "\"" : std::string("unset");
    };
    return "TERM " + shown(environment.term) + ", COLORTERM " + shown(environment.colourTerm) + ", NO_COLOR " +
           shown(environment.noColour);
}

// With the terminal types Debian's ncurses-base always installs.
TEST(TerminalColours, TheEnvironmentAndTerminfoChooseTheColours) {
    const std::nullopt_t unset = std::nullopt;
    struct Case {
        TerminalEnvironment environment;
        TerminalColours expected;
    };
    // A COLORTERM of truecolor or 24bit gives true colour even to linux, which gets 16 colours
    // without it, while yes leaves the choice to TERM. It does not help a TERM that is dumb or
    // unset, and a NO_COLOR that is not empty overrides both.
    const Case cases[] = {
        {{"xterm-256color", "truecolor", unset}, TerminalColours::TrueColour},
        {{"xterm-256color", "24bit", unset}, TerminalColours::TrueColour},
        {{"linux", "truecolor", unset}, TerminalColours::TrueColour},
        {{"xterm-256color", unset, unset}, TerminalColours::Palette256},
        {{"xterm-256color", "yes", unset}, TerminalColours::Palette256},
        {{"tmux-256color", unset, unset}, TerminalColours::Palette256},
        {{"xterm", unset, unset}, TerminalColours::Ansi16},
        {{"screen", unset, unset}, TerminalColours::Ansi16},
        {{"linux", unset, unset}, TerminalColours::Ansi16},
        {{"vt100", unset, unset}, TerminalColours::None},
        {{"dumb", unset, unset}, TerminalColours::None},
        {{"dumb", "truecolor", unset}, TerminalColours::None},
        {{unset, "truecolor", unset}, TerminalColours::None},
        {{"", unset, unset}, TerminalColours::None},
        {{"xterm-256color", "truecolor", "1"}, TerminalColours::None},
        {{"xterm-256color", unset, "yes please"}, TerminalColours::None},
        {{"xterm-256color", "truecolor", ""}, TerminalColours::TrueColour},  // empty: not set
        {{"textshow-unknown", unset, unset}, TerminalColours::Ansi16},
        {{"textshow-unknown-256color", unset, unset}, TerminalColours::Palette256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::coloursOfEnvironment(c.environment), c.expected) << describe(c.environment);
    }
}

TEST(TerminalColours, TerminfoEntriesAreRead) {
    struct Case {
        std::string term;
        bool known;
        int colours;
    };
    // A colour count of -1 comes both from an entry that names no colours (vt100) and from a
    // missing entry, so only the known flag tells them apart; the choice of colours needs that
    // difference.
    const Case cases[] = {
        {"xterm-256color", true, 256}, {"xterm", true, 8}, {"vt100", true, -1}, {"textshow-unknown", false, -1},
    };
    for (const Case& c : cases) {
        const TerminfoColours entry = frontend::terminfoColoursOf(c.term);
        EXPECT_EQ(entry.known, c.known) << c.term;
        EXPECT_EQ(entry.colours, c.colours) << c.term;
        EXPECT_FALSE(entry.directColour) << c.term;
    }
}

TEST(TerminalColours, TerminfoCountsGiveTheColours) {
    struct Case {
        std::string term;
        TerminfoColours entry;
        TerminalColours expected;
    };
    // A count between two steps takes the lower one: 88 is short of 256 and gives Ansi16, 2 is
    // short of 8 and gives None. True colour needs either the direct colour flag, even with a
    // count of 256, or a count as high as 1 << 24 without it.
    const Case cases[] = {
        {"xterm-direct", {true, 1 << 24, true}, TerminalColours::TrueColour},
        {"some-direct", {true, 1 << 24, false}, TerminalColours::TrueColour},
        {"some-rgb", {true, 256, true}, TerminalColours::TrueColour},
        {"xterm-256color", {true, 256, false}, TerminalColours::Palette256},
        {"rxvt-88color", {true, 88, false}, TerminalColours::Ansi16},
        {"xterm-16color", {true, 16, false}, TerminalColours::Ansi16},
        {"xterm", {true, 8, false}, TerminalColours::Ansi16},
        {"some-mono", {true, 2, false}, TerminalColours::None},
        {"vt100", {true, -1, false}, TerminalColours::None},
        // Not in the database: the name is all there is to go by.
        {"foot-256color", {false, -1, false}, TerminalColours::Palette256},
        {"foot", {false, -1, false}, TerminalColours::Ansi16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::coloursOfTerminfo(c.term, c.entry), c.expected) << c.term;
    }
}

}  // namespace
