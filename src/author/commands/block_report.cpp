/*
 * Collects the facts of a presentation into a BlockReport and writes that out as JSON or as text.
 * The report of an extended presentation starts from the block alone, and the extension's display,
 * tall screen, song looping and record are added to it. The extension readers here each check the
 * bytes for themselves and fall back to a default, so an extension that is not valid still leaves
 * a report that can be printed. The two writers work from the finished report only, so a new fact
 * must be stored there before either can show it.
 */
#include "author/commands/block_report.h"

#include <cstdio>
#include <span>

#include "author/commands/effect_names.h"
#include "author/commands/json_text.h"
#include "author/commands/self_scroll_speed.h"
#include "formats/block_extension.h"
#include "author/commands/shown_text.h"

namespace author {

namespace {

// Two decimals, so 2.5 becomes 2.50; it formats the scroll rates as well as lengths of time.
// snprintf cuts off what does not fit, so a huge value cannot overrun the buffer.
std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

// An empty result covers two cases that the caller cannot tell apart: an extension that is not
// valid, and a valid one without a tall screen.
std::optional<TallScreenReport> describeTallScreen(std::span<const uint8_t> extension) {
    formats::extension::TallScreen screen;
    if (common::readExtension(extension, screen) != formats::extension::Check::Valid ||
        !formats::extension::hasTallScreen(screen)) {
        return std::nullopt;
    }
    TallScreenReport report;
    report.rows = screen.rows;
    report.selfScroll = screen.selfScroll;
    report.selfScrollRowsPerSecond = selfScrollRowsPerSecond(screen.selfScroll);
    // The offset and size may be used only because the extension was found valid above; subspan
    // itself checks no bounds.
    report.cells = extension.subspan(screen.cellsAt, screen.cellsSize);
    return report;
}

// The && matters: `screen` is looked at only after the extension has proved valid. One that is not
// valid counts as not looping.
bool extensionLoopsSong(std::span<const uint8_t> extension) {
    formats::extension::TallScreen screen;
    return common::readExtension(extension, screen) == formats::extension::Check::Valid &&
           formats::extension::loopsSong(screen);
}

// An extension that is not valid gives the report's default values and no error, so the writers
// need no special case for it.
ArtDisplayReport describeArtDisplay(std::span<const uint8_t> extension) {
    formats::extension::TallScreen screen;
    ArtDisplayReport report;
    if (common::readExtension(extension, screen) != formats::extension::Check::Valid) {
        return report;
    }
    report.version = screen.version;
    report.iceColours = formats::extension::iceColours(screen);
    report.eightDotCells = formats::extension::eightDotCells(screen);
    report.ownPalette = formats::extension::hasOwnPalette(screen);
    report.fontHeight = screen.fontHeight;
    // Worked out from the font height by the same function that chooseFont uses in its warning, so
    // the two agree on the number of rows.
    report.rowsShown = formats::extension::displayRowsFor(screen.fontHeight);
    return report;
}

// The overload for the bare block has to run first, since it creates the whole report; the lines
// after it fill only fields which that overload leaves at their defaults.
BlockReport describeBlock(const common::ExtendedBlock& presentation) {
    BlockReport report = describeBlock(presentation.block);
    report.display = describeArtDisplay(presentation.extension);
    report.tallScreen = describeTallScreen(presentation.extension);
    report.loopsSong = extensionLoopsSong(presentation.extension);
    report.record = describeRecord(presentation.extension);
    return report;
}

BlockReport describeBlock(const Block& block) {
    BlockReport report;
    for (std::size_t i = 0; i < report.options.size(); ++i) {
        // The raw bytes are kept beside the names and flags derived from them, so the JSON can
        // show a value that has no meaning of its own.
        report.options[i] = block[formats::kOptionsOffset + i];
    }
    report.openEffect = effectName(report.options[formats::kOpenEffectIndex], EffectSlot::Clear);
    report.revealEffect = effectName(report.options[formats::kRevealEffectIndex], EffectSlot::Reveal);
    report.closeEffect = effectName(report.options[formats::kCloseEffectIndex], EffectSlot::Clear);
    report.promptRow = report.options[formats::kPromptRowIndex];
    // Only the value 1 counts as a custom font; any other reads as no.
    report.customFont = report.options[formats::kCustomFontFlagIndex] == 1;
    // There are three outcomes. Another first byte means no song, and both `song` and
    // `songProblem` stay as they began; a song that cannot be read leaves `song` empty with the
    // reason in `songProblem`; a readable one fills `song`.
    if (block[formats::kMusicAreaOffset] == 0x43) {
        const std::span<const uint8_t> area(block.data() + formats::kMusicAreaOffset, formats::kMusicAreaSize);
        SongInfo info;
        // The parser is given only the first songExtent(area) bytes of the fixed-size music area.
        // That extent must not exceed the area, as first() requires.
        if (readSongInfo(area.first(songExtent(area)), info, report.songProblem)) {
            report.song = info;
        }
    }
    return report;
}

// The text has to end in a bracket, a newline, a closing brace and a newline: reportAsJson cuts
// off the last three characters to add members of its own.
std::string optionsAsJson(const BlockReport& report) {
    return "{\n  \"open\": " + jsonQuoted(report.openEffect) + ",\n  \"reveal\": " + jsonQuoted(report.revealEffect) +
           ",\n  \"close\": " + jsonQuoted(report.closeEffect) + ",\n  \"promptRow\": " +
           std::to_string(report.promptRow) + ",\n  \"customFont\": " + (report.customFont ? "true" : "false") +
           ",\n  \"optionBytes\": [" + std::to_string(report.options[0]) + ", " + std::to_string(report.options[1]) +
           ", " + std::to_string(report.options[2]) + ", " + std::to_string(report.options[3]) + ", " +
           std::to_string(report.options[4]) + "]\n}\n";
}

std::string reportAsJson(const BlockReport& report) {
    std::string json = optionsAsJson(report);
    // With one argument, erase removes everything from that position on: the newline, the brace
    // and the final newline. What remains ends at the option bytes' closing bracket, ready for a
    // comma.
    json.erase(json.size() - 3);  // reopen the object after its last member
    json += ",\n  \"song\": ";
    if (!report.song) {
        // The "song" member has three forms that a reader of the JSON must expect: null for no
        // song, an object with only "problem" for an unreadable one, and the full object below.
        json += report.songProblem.empty() ? "null" : "{\"problem\": " + jsonQuoted(report.songProblem) + "}";
    } else {
        const SongInfo& song = *report.song;
        json += "{\n    \"title\": " + jsonQuoted(song.title) + ",\n    \"composer\": " + jsonQuoted(song.composer) +
                ",\n    \"remarks\": " + jsonQuoted(song.remarks) + ",\n    \"version\": " +
                std::to_string(song.version) + ",\n    \"instrumentCount\": " + std::to_string(song.instrumentCount) +
                ",\n    \"ticksPerSecond\": " + std::to_string(song.ticksPerSecond) +
                ",\n    \"ticksPerQuarter\": " + std::to_string(song.ticksPerQuarter) +
                ",\n    \"lengthSeconds\": " + seconds(song.lengthSeconds) +
                ",\n    \"rhythmMode\": " + (song.usesRhythmMode ? "true" : "false") +
                ",\n    \"transposes\": " + (song.transposes ? "true" : "false") +
                ",\n    \"bytes\": " + std::to_string(song.songLength) + "\n  }";
    }
    json += ",\n  \"loopSong\": " + std::string(report.loopsSong ? "true" : "false");
    const ArtDisplayReport& display = report.display;
    json += ",\n  \"display\": {\n    \"extensionVersion\": " + std::to_string(display.version) +
            ",\n    \"iceColours\": " + (display.iceColours ? "true" : "false") +
            ",\n    \"cellDots\": " + (display.eightDotCells ? "8" : "9") +
            ",\n    \"ownPalette\": " + (display.ownPalette ? "true" : "false") +
            ",\n    \"fontHeight\": " + std::to_string(display.fontHeight) +
            ",\n    \"rowsShown\": " + std::to_string(display.rowsShown) + "\n  }";
    json += ",\n  \"tallScreen\": ";
    if (!report.tallScreen) {
        json += "null";
    } else {
        const TallScreenReport& tall = *report.tallScreen;
        json += "{\n    \"rows\": " + std::to_string(tall.rows) + ",\n    \"selfScroll\": " +
                std::to_string(tall.selfScroll) + ",\n    \"selfScrollRowsPerSecond\": " +
                seconds(tall.selfScrollRowsPerSecond) + "\n  }";
    }
    json += ",\n  \"record\": " + recordAsJson(report.record, 4);
    // Puts back the ending cut off at the start. A new member goes above this line and brings its
    // own leading comma, as the others do.
    return json + "\n}\n";
}

// Unlike the JSON, which gives the prompt row as a bare number, the text shows only 1 to 23 as a
// row; 0 becomes "none (0)".
std::string reportAsText(const BlockReport& report) {
    std::string text = "opening effect: " + report.openEffect + "\nreveal effect:  " + report.revealEffect +
                       "\nclosing effect: " + report.closeEffect + "\nprompt row:     " +
                       (report.promptRow >= 1 && report.promptRow <= 23 ? std::to_string(report.promptRow)
                                                                         : "none (" + std::to_string(report.promptRow) + ")") +
                       "\ncustom font:    " + (report.customFont ? "yes" : "no") + "\n";
    if (report.tallScreen) {
        const TallScreenReport& tall = *report.tallScreen;
        // `selfScroll` counts sixteenths of a scan line per frame, so 8 moves the screen half a
        // scan line each frame. The rate in rows was already worked out by describeTallScreen.
        text += "tall screen:    " + std::to_string(tall.rows) + " rows, scrolled at the prompt; " +
                (tall.selfScroll == 0 ? std::string("no self-scroll")
                                      : "self-scroll at " + seconds(tall.selfScrollRowsPerSecond) + " rows a second (" +
                                            std::to_string(tall.selfScroll) + "/16 scan line a frame)") +
                "\n";
    } else {
        text += "tall screen:    none (25 rows)\n";
    }
    const ArtDisplayReport& display = report.display;
    // The explicit std::string is needed because the conditional yields a character pointer, and
    // two of those cannot be added.
    text += std::string("iCE colours:    ") + (display.iceColours ? "yes (bit 7 a bright background)" : "no (bit 7 blinks)") +
            "\ncell width:     " + (display.eightDotCells ? "8 dots" : "9 dots") +
            "\npalette:        " + (display.ownPalette ? "the art's own" : "the VGA's") +
            "\nfont height:    " +
            (display.fontHeight == 0 ? std::string("the block's font (16 lines)")
                                     : std::to_string(display.fontHeight) + " lines, carried in the extension") +
            "\nrows shown:     " + std::to_string(display.rowsShown) + "\n";
    text += std::string("song loops:     ") + (report.loopsSong ? "yes, whenever it ends at the prompt" : "no") + "\n";
    text += recordAsText(report.record);
    if (!report.song) {
        // Without a song the report ends here, so a line meant for every presentation must be
        // added before this point.
        return text + "song:           " + (report.songProblem.empty() ? "none" : "unreadable: " + report.songProblem) + "\n";
    }
    const SongInfo& song = *report.song;
    char version[16];
    // The high byte is the major version and the low byte the minor one, printed in decimal
    // without padding: 0x0101 gives 1.1 and 0x010A gives 1.10.
    std::snprintf(version, sizeof version, "%u.%u", song.version >> 8, song.version & 0xFF);
    // The title, composer and remarks are free text from the song, so they pass through shownText
    // here as they pass through jsonQuoted in the JSON.
    return text + "song:           CMF " + version + ", " + std::to_string(song.songLength) + " bytes\n" +
           "  title:        " + shownText(song.title) + "\n  composer:     " + shownText(song.composer) +
           "\n  remarks:      " + shownText(song.remarks) + "\n  instruments:  " + std::to_string(song.instrumentCount) + "\n  clock rate:   " +
           std::to_string(song.ticksPerSecond) + " ticks a second\n  length:       " + seconds(song.lengthSeconds) +
           " s\n  rhythm mode:  " + (song.usesRhythmMode ? "yes" : "no") +
           "\n  transposes:   " + (song.transposes ? "yes" : "no") + "\n";
}

}  // namespace author
