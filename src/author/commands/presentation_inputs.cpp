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
#include "author/songs/song_check.h"
#include "common/file_reading.h"
#include "fmdriver/cmf_sequencer.h"

namespace author {

namespace {

// The folder this tool runs from (empty, so the working folder, when that
// cannot be found).
std::filesystem::path toolFolder() {
    std::error_code code;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::path() : self.parent_path();
}

// A file the tool works with: beside it, as the build leaves them, or in
// the data folder of an installed tool (share/textshow, found from bin/).
std::string toolDataFile(const std::filesystem::path& relative) {
    const std::filesystem::path beside = toolFolder() / relative;
    const std::filesystem::path installed = toolFolder() / TEXTSHOW_DATA_FROM_BIN / relative;
    std::error_code code;
    return !std::filesystem::exists(beside, code) && std::filesystem::exists(installed, code) ? installed.string()
                                                                                              : beside.string();
}

}  // namespace

std::string defaultTemplatePath() { return (toolFolder() / "textshow").string(); }

std::string defaultDosTemplatePath() { return toolDataFile(std::filesystem::path("dos") / "TEXTSHOW.EXE"); }

std::string defaultWebTemplatePath() { return toolDataFile("web"); }

std::string templatePathOf(const PresentationInputs& inputs) {
    return inputs.templatePath.empty() ? defaultTemplatePath() : inputs.templatePath;
}

bool assembleBlock(const PresentationInputs& inputs, const Block& templateBlock, Block& block,
                   std::vector<std::string>& warnings, std::string& error) {
    if (inputs.screenPath.empty()) {
        error = "no screen given (--screen FILE: .bin, .ans, .xb or plain text)";
        return false;
    }
    block = templateBlock;
    ImportedScreen screen;
    if (!importScreen(inputs.screenPath, screen, error)) {
        return false;
    }
    warnings.insert(warnings.end(), screen.warnings.begin(), screen.warnings.end());
    std::copy(screen.cells.begin(), screen.cells.end(), block.begin() + core::kScreenImageOffset);

    bool customFont = inputs.customFont;
    if (!inputs.fontPath.empty()) {
        std::array<uint8_t, core::kFontImageSize> font{};
        if (!importFont(inputs.fontPath, font, error)) {
            return false;
        }
        std::copy(font.begin(), font.end(), block.begin() + core::kFontImageOffset);
    } else if (screen.font) {
        std::copy(screen.font->begin(), screen.font->end(), block.begin() + core::kFontImageOffset);
        customFont = true;
        warnings.push_back("the XBin's font becomes the presentation's font (custom font on)");
    }

    if (!inputs.songPath.empty()) {
        std::vector<uint8_t> song;
        if (!common::readFileUpTo(inputs.songPath, kMostMidiFileBytes, "a song", song, error)) {
            return false;
        }
        // A song is what its content says, whatever its name; a MIDI song
        // is converted on the way in.
        const FileKind kind = fileKindOf(song);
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
            song = std::move(conversion.cmf);
        }
        if (!checkSongForBlock(song, error)) {
            error = "\"" + inputs.songPath + "\": " + error;
            return false;
        }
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
        std::fill(block.begin() + core::kMusicAreaOffset, block.end(), uint8_t{'M'});
        std::copy(song.begin(), song.end(), block.begin() + core::kMusicAreaOffset);
    }

    uint8_t* options = &block[core::kOptionsOffset];
    options[core::kOpenEffectIndex] = inputs.openEffect.value_or(kDefaultOptions[0]);
    options[core::kRevealEffectIndex] = inputs.revealEffect.value_or(kDefaultOptions[1]);
    options[core::kCloseEffectIndex] = inputs.closeEffect.value_or(kDefaultOptions[2]);
    options[core::kPromptRowIndex] = inputs.promptRow.value_or(kDefaultOptions[3]);
    options[core::kCustomFontFlagIndex] = customFont ? 1 : kDefaultOptions[4];
    return true;
}

}  // namespace author
