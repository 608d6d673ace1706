#include "app/run_outcome.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/block/block.h"

namespace app {

namespace {

// Puts a block file in place of the built-in block, in the program's image,
// as a loader would load another copy of the program. Reads at most one byte
// more than a block, so no file can make it read more.
bool loadBlockFile(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read block \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        error = "\"" + path + "\" is a folder, not a presentation block";
        return false;
    }
    std::vector<char> bytes(core::kBlockSize + 1);
    const std::size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        error = "cannot read block \"" + path + "\": " + std::strerror(readErrno);
        return false;
    }
    if (size != core::kBlockSize) {
        const std::string length =
            size > core::kBlockSize ? "more than " + std::to_string(core::kBlockSize) : std::to_string(size);
        error = "\"" + path + "\" is " + length + " bytes; a presentation block is exactly " +
                std::to_string(core::kBlockSize) + " bytes";
        return false;
    }
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size),
              reinterpret_cast<char*>(core::presentationBlock));
    return true;
}

}  // namespace

std::optional<int> takeCommandLine(int argc, char** argv, Options& options) {
    std::string text;
    switch (parseCommandLine(argc, argv, options, text)) {
    case CommandLineVerdict::Run: break;
    case CommandLineVerdict::Shown: std::fputs(text.c_str(), stdout); return 0;
    case CommandLineVerdict::Refused:
        std::fprintf(stderr, "textshow: %s\n(textshow --help lists the options)\n", text.c_str());
        return kExitUsage;
    }
    std::string error;
    if (!options.blockPath.empty() && !loadBlockFile(options.blockPath, error)) {
        std::fprintf(stderr, "textshow: %s\n", error.c_str());
        return kExitUsage;
    }
    return std::nullopt;
}

int reportOutcome(const frontend::PresentationResult& result) {
    for (const std::string& path : result.written) {
        std::fprintf(stderr, "textshow: wrote %s\n", path.c_str());
    }
    for (const std::string& message : result.errors) {
        std::fprintf(stderr, "textshow: %s\n", message.c_str());
    }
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
    if (!result.errors.empty()) {
        return kExitOutputFailed;
    }
    return result.run.exitCode;
}

}  // namespace app
