/*
 * Runs the two commands that take a presentation block from a source path: one unpacks it into
 * separate files in a folder, the other prints a report on it. Both check their arguments, then
 * load the block through readBlockSource, and only then produce output, so a usage error or an
 * unreadable source leaves no files behind.
 */
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "author/block_report.h"
#include "author/block_source.h"
#include "author/commands.h"
#include "frontend/common/atomic_file.h"

namespace author {

namespace {

bool writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
    return frontend::writeFileAtomically(path.string(), bytes, error);
}

// The bytes are a view of `text`, not a copy. A temporary string may be passed as long as the view
// is used within the same full expression, as the options.json call does.
std::span<const uint8_t> textBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

int runExtract(const std::vector<std::string>& arguments) {
    std::string source;
    std::string folder;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A "-d" with nothing after it fails this test and then the leading-dash test below, so it
        // ends as a usage error. If "-d" is repeated, the last folder wins.
        if (arguments[i] == "-d" && i + 1 < arguments.size()) {
            folder = arguments[++i];
        } else if (source.empty() && arguments[i].rfind("-", 0) != 0) {
            source = arguments[i];
        } else {
            reportError("extract takes EXE_OR_BLOCK -d DIR, not \"" + arguments[i] + "\"");
            return kExitUsage;
        }
    }
    if (source.empty() || folder.empty()) {
        reportError("extract takes EXE_OR_BLOCK -d DIR");
        return kExitUsage;
    }
    Block block{};
    std::string error;
    if (!readBlockSource(source, block, error)) {
        reportError(error);
        return kExitInput;
    }
    std::error_code code;
    // The return value is false for a folder that already exists, so only `code` tells a failure
    // apart.
    std::filesystem::create_directories(folder, code);
    if (code) {
        reportError("cannot create \"" + folder + "\": " + code.message());
        return kExitOutput;
    }
    const std::span<const uint8_t> all(block);
    const std::span<const uint8_t> area = all.subspan(core::kMusicAreaOffset, core::kMusicAreaSize);
    const std::filesystem::path base(folder);
    // The chain stops at the first failed write, leaving `error` from that one; files written
    // before it stay in the folder.
    const bool written =
        writeFile(base / "screen.bin", all.subspan(core::kScreenImageOffset, core::kScreenImageSize), error) &&
        writeFile(base / "font.f16", all.subspan(core::kFontImageOffset, core::kFontImageSize), error) &&
        writeFile(base / "song.cmf", area.first(songExtent(area)), error) &&
        writeFile(base / "options.json", textBytes(optionsAsJson(describeBlock(block))), error);
    if (!written) {
        reportError(error);
        return kExitOutput;
    }
    return 0;
}

int runInfo(const std::vector<std::string>& arguments) {
    std::string source;
    bool json = false;
    for (const std::string& argument : arguments) {
        if (argument == "--json") {
            // The flag may stand before or after the path, since nothing is read until all
            // arguments are scanned.
            json = true;
        } else if (source.empty() && argument.rfind("-", 0) != 0) {
            source = argument;
        } else {
            reportError("info takes EXE_OR_BLOCK [--json], not \"" + argument + "\"");
            return kExitUsage;
        }
    }
    if (source.empty()) {
        reportError("info takes EXE_OR_BLOCK [--json]");
        return kExitUsage;
    }
    Block block{};
    std::string error;
    if (!readBlockSource(source, block, error)) {
        reportError(error);
        return kExitInput;
    }
    const BlockReport report = describeBlock(block);
    std::fputs((json ? reportAsJson(report) : reportAsText(report)).c_str(), stdout);
    return 0;
}

}  // namespace author
