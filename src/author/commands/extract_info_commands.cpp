#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "author/commands/block_report.h"
#include "author/executables/block_source.h"
#include "author/commands/commands.h"
#include "author/commands/presentation_choice.h"
#include "common/atomic_file.h"
#include "common/staged_folder.h"

namespace author {

namespace {

bool writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
    return common::writeFileAtomically(path.string(), bytes, error);
}

std::span<const uint8_t> textBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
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
    const bool written =
        writeFile(base / "screen.bin",
                  tall ? tall->cells : all.subspan(formats::kScreenImageOffset, formats::kScreenImageSize), error) &&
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
