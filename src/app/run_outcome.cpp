/*
 * Covers both ends of a run: takeCommandLine parses the options and settles which block and
 * extension will play, and reportOutcome tells the result on standard error and picks the exit
 * code. The block is a global that is overwritten in place, so the first must finish before the
 * program is run.
 */
#include "app/run_outcome.h"

#include "app/program_extension.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/file_reading.h"
#include "common/printable.h"
#include "core/block/block.h"
#include "formats/block_extension.h"

namespace app {

namespace {

// Puts a block file in place of the built-in block, in the program's image,
// as a loader would load another copy of the program. What follows the
// block is its extension; one that does not read is set aside with a word.
bool loadBlockFile(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!common::readFileUpTo(path, core::kBlockSize + formats::extension::kLargestSize, "an extended presentation block",
                              bytes, error)) {
        return false;
    }
    if (bytes.size() < core::kBlockSize) {
        error = "\"" + path + "\" is " + std::to_string(bytes.size()) + " bytes; a presentation block is " +
                std::to_string(core::kBlockSize) + " bytes, or more with an extension";
        return false;
    }
    // Done only after the read and the size check, so a refused file leaves the built-in block as
    // it was.
    std::copy(bytes.begin(), bytes.begin() + core::kBlockSize, core::presentationBlock);
    std::string why;
    // An extension that is refused costs only the extension: the block is already in place and the
    // function still succeeds. A file of exactly the block's size passes an empty vector here.
    if (!takeBlockFileExtension(std::vector<uint8_t>(bytes.begin() + core::kBlockSize, bytes.end()), why)) {
        std::fprintf(stderr, "textshow: \"%s\": %s; it plays as a standard block\n",
                     common::printable(path).c_str(), why.c_str());
    }
    return true;
}

}  // namespace

std::optional<int> takeCommandLine(int argc, char** argv, Options& options) {
    std::string text;
    switch (parseCommandLine(argc, argv, options, text)) {
    case CommandLineVerdict::Run: break;
    case CommandLineVerdict::Shown: std::fputs(text.c_str(), stdout); return 0;
    case CommandLineVerdict::Refused:
        std::fprintf(stderr, "textshow: %s\n(textshow --help lists the options)\n", common::printable(text).c_str());
        return kExitUsage;
    }
    std::string error;
    // The executable's own extension is looked for only without a block file, so a replaced block
    // never runs with it.
    if (options.blockPath.empty()) {
        loadExecutableExtension("/proc/self/exe");
    } else if (!loadBlockFile(options.blockPath, error)) {
        std::fprintf(stderr, "textshow: %s\n", common::printable(error).c_str());
        return kExitUsage;
    }
    return std::nullopt;
}

int reportOutcome(const frontend::PresentationResult& result) {
    for (const std::string& path : result.written) {
        std::fprintf(stderr, "textshow: wrote %s\n", common::printable(path).c_str());
    }
    for (const std::string& message : result.errors) {
        std::fprintf(stderr, "textshow: %s\n", common::printable(message).c_str());
    }
    // Comes before the switch, since the outcome means nothing when no run took place.
    if (!result.ran) {
        return kExitOutputFailed;
    }
    switch (result.run.outcome) {
    case pc::RunOutcome::Exited: break;
    case pc::RunOutcome::Stopped:
        std::fprintf(stderr, "textshow: %s\n", result.run.message.c_str());
        return result.run.exitCode;
    case pc::RunOutcome::KeyWaitTimeout:
        std::fprintf(stderr, "textshow: %s\n", result.run.message.c_str());
        return kExitKeyWait;
    case pc::RunOutcome::Returned:
    case pc::RunOutcome::Fault:
        std::fprintf(stderr, "textshow: machine fault: %s\n", result.run.message.c_str());
        return kExitMachineFault;
    }
    // Only an Exited run gets this far, and a failed output outranks the program's own code: an
    // exit with 0 and one error gives kExitOutputFailed. The other outcomes have returned above
    // with their own codes, errors or not.
    if (!result.errors.empty()) {
        return kExitOutputFailed;
    }
    return result.run.exitCode;
}

}  // namespace app
