/*
 * Finds the files the tool works with and assembles a presentation from a person's screen, font,
 * song and options. assembleBlock imports each part in turn, gathers them in a BlockParts, and has
 * placeBlockParts put them into a copy of the template's block; what the standard block cannot
 * hold goes into the extension. The result is handed over only at the end, so a failure leaves the
 * caller's presentation as it was, though warnings found by then stay in the list.
 */
#include "author/commands/presentation_inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "author/importers/file_kind.h"
#include "author/importers/font_import.h"
#include "author/songs/midi_to_cmf.h"
#include "author/importers/screen_import.h"
#include "author/commands/self_scroll_speed.h"
#include "author/songs/song_check.h"
#include "common/block_assembly.h"
#include "common/file_reading.h"
#include "fmdriver/cmf_sequencer.h"

namespace author {

namespace {

// The folder this tool runs from (empty, so the working folder, when that
// cannot be found).
std::filesystem::path toolFolder() {
    std::error_code code;
    // This link names the running executable itself, so the folder is right whatever the working
    // folder is and however the tool was started.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::path() : self.parent_path();
}

// A file the tool works with: beside it, as the build leaves them, or in
// the data folder of an installed tool (share/textshow, found from bin/).
std::string toolDataFile(const std::filesystem::path& relative) {
    const std::filesystem::path beside = toolFolder() / relative;
    const std::filesystem::path installed = toolFolder() / TEXTSHOW_DATA_FROM_BIN / relative;
    std::error_code code;
    // The file beside the tool wins when both exist. When neither does, the path beside the tool
    // is returned all the same, so a later error can name it.
    return !std::filesystem::exists(beside, code) && std::filesystem::exists(installed, code) ? installed.string()
                                                                                              : beside.string();
}

}  // namespace

std::string defaultTemplatePath() { return (toolFolder() / "textshow").string(); }

std::string defaultDosTemplatePath() { return toolDataFile(std::filesystem::path("dos") / "TEXTSHOW.EXE"); }

std::string dosDriverPathFor(const std::string& dosTemplatePath) {
    // A driver lying beside the template in use goes before the tool's own, so a template kept in
    // another folder is paired with the driver found there.
    const std::filesystem::path beside = std::filesystem::path(dosTemplatePath).parent_path() / "TEXTFM.COM";
    std::error_code code;
    return std::filesystem::is_regular_file(beside, code) ? beside.string()
                                                           : toolDataFile(std::filesystem::path("dos") / "TEXTFM.COM");
}

std::string defaultWebTemplatePath() { return toolDataFile("web"); }

std::string templatePathOf(const PresentationInputs& inputs) {
    return inputs.templatePath.empty() ? defaultTemplatePath() : inputs.templatePath;
}

bool assembleBlock(const PresentationInputs& inputs, const Block& templateBlock, common::ExtendedBlock& presentation,
                   std::vector<std::string>& warnings, std::string& error) {
    if (inputs.screenPath.empty()) {
        error = "no screen given (--screen FILE: .bin, .ans, .xb or plain text)";
        return false;
    }
    Block block = templateBlock;
    // The font and the song are held here as spans, not copies. The arrays they point into are
    // therefore declared at the function's own level, and must stay unchanged until
    // placeBlockParts has run.
    common::BlockParts parts;
    ImportedScreen screen;
    if (!importScreen(inputs.screenPath, screen, error, inputs.window)) {
        return false;
    }
    warnings.insert(warnings.end(), screen.warnings.begin(), screen.warnings.end());
    parts.screen = screen.cells;
    ArtDisplayOptions displayOptions = inputs.display;
    displayOptions.fontGiven = !inputs.fontPath.empty();
    // Only a font given together with a height is read at that height here; without a height,
    // importFont reads it further down.
    if (displayOptions.fontGiven && displayOptions.fontHeight &&
        !importFontOfHeight(inputs.fontPath, *displayOptions.fontHeight, displayOptions.givenFont, error)) {
        return false;
    }
    common::ArtDisplay display;
    if (!chooseArtDisplay(screen, displayOptions, display, warnings, error)) {
        return false;
    }
    // The art's SAUCE record rides along whole, so the art can be given
    // back as it came; art without one makes the extension it made before.
    const std::span<const uint8_t> record =
        screen.sauce ? std::span<const uint8_t>(screen.sauce->bytes) : std::span<const uint8_t>();
    std::vector<uint8_t> extension;
    // One reason is enough for an extension: rows beyond the block's screen, a looping song, a
    // display the block cannot express, or a SAUCE record. Otherwise it stays empty and the block
    // stands alone.
    if (!screen.tallCells.empty() || inputs.loopSong || common::asksForMoreThanTheBlock(display) || !record.empty()) {
        std::string ignored;
        const uint8_t selfScroll =
            screen.tallCells.empty()
                ? uint8_t{0}
                : inputs.selfScroll.value_or(selfScrollByte(kDefaultSelfScrollRowsPerSecond, ignored).value_or(0));
        // A screen without tall cells gets speed 0 whatever was asked. A tall one takes the speed
        // given, a given 0 included, then the default speed, and 0 if that has no byte value.
        if (!common::buildExtension({screen.tallCells, selfScroll, inputs.loopSong, display, record}, extension,
                                    error)) {
            error = "\"" + inputs.screenPath + "\": " + error;
            return false;
        }
    }
    // Leaving the option out and giving 0 both ask for no scrolling, so neither warns.
    if (screen.tallCells.empty() && inputs.selfScroll.value_or(0) != 0) {
        warnings.push_back("--self-scroll: the screen keeps 25 rows or fewer, so it has nothing to scroll");
    }

    bool customFont = inputs.customFont;
    std::array<uint8_t, formats::kFontImageSize> font{};
    // The block takes a font given of 16 lines; one of another height lives
    // in the extension alone.
    if (!inputs.fontPath.empty() && (!displayOptions.fontHeight || *displayOptions.fontHeight == 16)) {
        if (!importFont(inputs.fontPath, font, error)) {
            return false;
        }
        parts.font = std::span<const uint8_t>(font);
    } else if (screen.font) {
        parts.font = std::span<const uint8_t>(*screen.font);
        // The art was drawn with this font, so the flag is set even if the person didn't ask for a
        // custom font.
        customFont = true;
        warnings.push_back("the XBin's font becomes the presentation's font, in cells of its 16 lines (custom font "
                           "on: a player of the standard block alone shows it in 14-line cells)");
    }

    std::vector<uint8_t> song;
    if (!inputs.songPath.empty()) {
        // The kind is known only from the content, so the file is read under the limit for MIDI
        // before it is told whether it is one.
        if (!common::readFileUpTo(inputs.songPath, kMostMidiFileBytes, "a song", song, error)) {
            return false;
        }
        // A song is what its content says, whatever its name; a MIDI song
        // is converted on the way in.
        const FileKind kind = fileKindOf(song);
        // Only content recognized as something else is refused here. Content of no known kind goes
        // on, as MIDI if its name says so and otherwise to checkSongForBlock, which has the last
        // word.
        if (kind != FileKind::Cmf && kind != FileKind::Midi && describeFileKind(kind)) {
            error = "\"" + inputs.songPath + "\" is " + *describeFileKind(kind) + ", not a song (CMF or MIDI)";
            return false;
        }
        if (kind == FileKind::Midi || (kind != FileKind::Cmf && isMidiPath(inputs.songPath))) {
            MidiConversion conversion;
            if (!convertMidiFile(inputs.songPath, inputs.bankPath, inputs.midiOptions, conversion, error)) {
                return false;
            }
            warnings.insert(warnings.end(), conversion.warnings.begin(), conversion.warnings.end());
            // From here on `song` is the CMF, so the check and the load measurement below see the
            // bytes that go into the block.
            song = std::move(conversion.cmf);
        }
        if (!checkSongForBlock(song, error)) {
            error = "\"" + inputs.songPath + "\": " + error;
            return false;
        }
        // A heavy load only warns: the song still goes in, and the counts tell the person how many
        // ticks are affected.
        const DriverLoad load = measureDriverLoad(song);
        if (load.ticksHeldBackByWrites > 0) {
            warnings.push_back("\"" + inputs.songPath + "\" asks the music driver for more OPL writes at once than " +
                               "it makes (at most " + std::to_string(cmf::CmfSequencer::kWriteBurst) + " at once, " +
                               std::to_string(cmf::CmfSequencer::kWriteBudgetPerSecond) + " a second): " +
                               std::to_string(load.ticksHeldBackByWrites) +
                               " of its ticks are cut short, and their other events play late");
        }
        if (load.ticksHeldBackByEvents > 0) {
            warnings.push_back("\"" + inputs.songPath + "\" has more events at one moment than the music driver " +
                               "plays in a tick (at most " + std::to_string(cmf::CmfSequencer::kMaxEventsPerTick) +
                               "): " + std::to_string(load.ticksHeldBackByEvents) +
                               " of its ticks are cut short, and their other events play late");
        }
        parts.song = std::span<const uint8_t>(song);
    }

    // Each option given wins over the default for new presentations. Whether it was given is what
    // counts, not its value, so an explicit 0 is kept and not taken for a missing option.
    const uint8_t* defaults = formats::kNewPresentationOptions;
    parts.options[formats::kOpenEffectIndex] = inputs.openEffect.value_or(defaults[formats::kOpenEffectIndex]);
    parts.options[formats::kRevealEffectIndex] = inputs.revealEffect.value_or(defaults[formats::kRevealEffectIndex]);
    parts.options[formats::kCloseEffectIndex] = inputs.closeEffect.value_or(defaults[formats::kCloseEffectIndex]);
    parts.options[formats::kPromptRowIndex] = inputs.promptRow.value_or(defaults[formats::kPromptRowIndex]);
    parts.options[formats::kCustomFontFlagIndex] =
        customFont ? formats::kCustomFontOn : defaults[formats::kCustomFontFlagIndex];
    // The parts go into the local copy, so neither the template's block nor the caller's
    // presentation changes if one doesn't fit.
    if (!common::placeBlockParts(parts, block, error)) {
        return false;
    }
    presentation.block = block;
    presentation.extension = std::move(extension);
    return true;
}

}  // namespace author
