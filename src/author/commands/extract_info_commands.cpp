#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "author/commands/block_report.h"
#include "author/executables/block_source.h"
#include "author/commands/commands.h"
#include "author/commands/presentation_choice.h"
#include "author/commands/record_report.h"
#include "common/atomic_file.h"
#include "common/staged_folder.h"

namespace author {

namespace {

bool writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
    return common::writeFileAtomically(path.string(), bytes, error);
}

// The span only views the string's characters, so the string must outlive its use; a temporary
// passed within a call lives until the whole expression ends.
std::span<const uint8_t> textBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// screen.bin: the cells, and after them the art's SAUCE record when the
// presentation carries one, so that the art goes on as it came (its title,
// author, comments, iCE and letter spacing). The fields that describe the
// file rather than the art are made to describe screen.bin, a raw screen
// 80 columns wide (sauce.h: sauceForBinaryScreen): an ANSI record left as
// it was would have a reader take the cells for escape sequences. Carried
// bytes that are no SAUCE record are not written, and said so.
std::vector<uint8_t> screenWithRecord(std::span<const uint8_t> cells, const std::optional<RecordReport>& record) {
    std::vector<uint8_t> screen(cells.begin(), cells.end());
    if (!record) {
        return screen;
    }
    std::vector<uint8_t> rewritten;
    if (!record->sauce || !sauceForBinaryScreen(record->bytes, cells.size(), rewritten)) {
        reportWarnings({"the art's record is " + std::to_string(record->bytes.size()) +
                        " bytes that are no SAUCE record; screen.bin holds the screen alone"});
        return screen;
    }
    screen.insert(screen.end(), rewritten.begin(), rewritten.end());
    std::fprintf(stderr, "textshow-author: screen.bin holds the screen (%zu bytes) and then the art's SAUCE record "
                         "(%zu bytes, described as a raw screen 80 columns wide)\n",
                 cells.size(), rewritten.size());
    return screen;
}

}  // namespace

int runExtract(const ExtractRequest& request) {
    const std::string& source = request.source;
    const std::string& folder = request.folder;
    common::ExtendedBlock presentation;
    std::string error;
    if (!readBlockSource(source, presentation, error)) {
        reportError(error);
        return kExitInput;
    }
    const Block& block = presentation.block;
    // screen.bin is every row of a tall screen, else the block's 25.
    const std::optional<TallScreenReport> tall = describeTallScreen(presentation.extension);
    // A new (or empty) folder appears with all four files or not at all; a
    // folder that holds other files may be a person's, so the four are
    // written into it, each whole.
    common::StagedFolder staged;
    const bool stagedWhole = common::isAbsentOrEmpty(folder);
    if (stagedWhole && !staged.open(folder, error)) {
        reportError(error);
        return kExitOutput;
    }
    const std::span<const uint8_t> all(block);
    const std::span<const uint8_t> area = all.subspan(formats::kMusicAreaOffset, formats::kMusicAreaSize);
    const std::filesystem::path base = stagedWhole ? staged.path() : std::filesystem::path(folder);
    const std::span<const uint8_t> cells =
        tall ? tall->cells : all.subspan(formats::kScreenImageOffset, formats::kScreenImageSize);
    const std::vector<uint8_t> screen = screenWithRecord(cells, describeRecord(presentation.extension));
    const bool written =
        writeFile(base / "screen.bin", screen, error) &&
        writeFile(base / "font.f16", all.subspan(formats::kFontImageOffset, formats::kFontImageSize), error) &&
        writeFile(base / "song.cmf", area.first(songExtent(area)), error) &&
        writeFile(base / "options.json", textBytes(optionsAsJson(describeBlock(block))), error) &&
        (!stagedWhole || staged.commit(error));
    if (!written) {
        reportError(error);
        return kExitOutput;
    }
    return 0;
}

int runInfo(const InfoRequest& request) {
    const bool json = request.json;
    PresentationChoice choice;
    choice.source = request.source;
    common::ExtendedBlock presentation;
    std::string error;
    if (!choosePresentationBlock(choice, presentation, error)) {
        reportError(error);
        return kExitInput;
    }
    const BlockReport report = describeBlock(presentation);
    std::fputs((json ? reportAsJson(report) : reportAsText(report)).c_str(), stdout);
    return 0;
}

}  // namespace author
