/*
 * Carries out the build command and holds the two functions that print the tool's errors and
 * warnings on stderr. runBuild checks the request, reads the template, assembles the block, and
 * checks the row limit and driver of a DOS copy; the steps that write come last, the executable
 * with its companions before the block. The first failure prints one error and returns an exit
 * code that tells a bad command line, a refused input and a failed output apart.
 */
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "author/commands/commands.h"
#include "author/commands/dos_companions.h"
#include "author/executables/block_source.h"
#include "author/executables/dos_executable.h"
#include "author/executables/executable_block.h"
#include "author/commands/presentation_inputs.h"
#include "common/atomic_file.h"
#include "common/file_reading.h"
#include "common/printable.h"
#include "formats/block_extension.h"

namespace author {

// Messages often quote paths and arguments as they were typed, so the text passes through
// common::printable and is given to fprintf as an argument, not as the format: a percent sign in a
// file name stays text.
void reportError(const std::string& message) {
    std::fprintf(stderr, "textshow-author: %s\n", common::printable(message).c_str());
}

void reportWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "textshow-author: warning: %s\n", common::printable(warning).c_str());
    }
}

int runBuild(const BuildRequest& request) {
    const PresentationInputs& inputs = request.inputs;
    const std::string& outputPath = request.outputPath;
    const std::string& blockOutPath = request.blockOutPath;
    const std::string& target = request.target;
    std::string error;
    // Either output is enough. With --block-out alone the DOS name check, the row limit and the
    // driver are skipped further down, since each also asks for an outputPath.
    if (outputPath.empty() && blockOutPath.empty()) {
        reportError("build needs -o OUT (an executable) or --block-out FILE (the 38,101-byte block, and its "
                    "extension for tall art)");
        return kExitUsage;
    }

    if (target != "host" && target != "dos") {
        reportError("unknown --target \"" + target + "\" (host: this machine's player; dos: TEXTSHOW.EXE)");
        return kExitUsage;
    }
    const bool dos = target == "dos";
    // The zip is made by writeDosCompanions, which runs for a DOS executable alone; without this
    // check a --zip given in another case would be ignored in silence.
    if (!request.zipPath.empty() && (!dos || outputPath.empty())) {
        reportError("--zip holds a DOS copy with its driver and batch file: it takes --target dos and "
                    "-o NAME.EXE");
        return kExitUsage;
    }
    if (dos && !outputPath.empty()) {
        const std::string problem = dosProgramNameProblem(outputPath);
        if (!problem.empty()) {
            reportError(problem);
            return kExitUsage;
        }
    }
    const std::string templatePath =
        dos && inputs.templatePath.empty() ? defaultDosTemplatePath() : templatePathOf(inputs);
    // The template's extension is read (and set aside) too, so one that
    // lies is refused before anything is written.
    common::ExtendedBlock templatePresentation;
    BlockLocation templateLocation;
    if (!readBlockFromExecutable(templatePath, templatePresentation, templateLocation, error)) {
        reportError("template: " + error +
                    (dos && inputs.templatePath.empty() ? " (this tool was built without the DOS player, or it was "
                                                          "moved; give one with --template TEXTSHOW.EXE)"
                                                        : ""));
        return kExitInput;
    }
    // Both sides are booleans, so either mismatch is caught: a host player under --target dos, and
    // a DOS player under --target host.
    if ((templateLocation.kind == ExecutableKind::Dos) != dos) {
        reportError("template: \"" + templatePath + "\" is " + (dos ? "not a DOS player, which --target dos needs"
                                                                    : "a DOS player; build it with --target dos"));
        return kExitUsage;
    }
    common::ExtendedBlock presentation;
    std::vector<std::string> warnings;
    if (!assembleBlock(inputs, templatePresentation.block, presentation, warnings, error)) {
        reportError(error);
        return kExitInput;
    }
    // The limit is held against the assembled presentation, not the art as given. tall.rows counts
    // only when readExtension answers Valid, so that call must stay before the comparison; exactly
    // kDosMostTallRows rows still pass.
    formats::extension::TallScreen tall;
    if (dos && !outputPath.empty() &&
        common::readExtension(presentation.extension, tall) == formats::extension::Check::Valid &&
        tall.rows > kDosMostTallRows) {
        reportError("the DOS player holds at most " + common::withThousands(kDosMostTallRows) +
                    " rows in conventional memory; this art keeps " + common::withThousands(tall.rows) +
                    ": choose rows with --rows FIRST-LAST");
        return kExitInput;
    }
    std::vector<uint8_t> driver;
    // Read before the first write, so a driver that cannot be read stops the build while there is
    // still no executable without one.
    if (dos && !outputPath.empty() && !readDosDriver(templatePath, driver, error)) {
        reportError(error);
        return kExitInput;
    }
    // Warnings wait until the input checks have passed, so a refused build shows its error alone.
    reportWarnings(warnings);
    std::string written;
    if (!outputPath.empty()) {
        std::string companions;
        if (!writeExecutableWithBlock(templatePath, presentation, outputPath, error) ||
            (dos && !writeDosCompanions(outputPath, driver, request.zipPath, companions, error))) {
            reportError(error);
            return kExitOutput;
        }
        std::error_code code;
        written = outputPath + " (" + common::withThousands(std::filesystem::file_size(outputPath, code)) + " bytes)" +
                  companions;
    }
    if (!blockOutPath.empty()) {
        const std::vector<uint8_t> bytes = common::extendedBlockBytes(presentation);
        if (!common::writeFileAtomically(blockOutPath, bytes, error)) {
            reportError(error);
            return kExitOutput;
        }
        written += (written.empty() ? "" : "; ") + blockOutPath + " (the block, " +
                   common::withThousands(bytes.size()) + " bytes)";
    }
    std::fprintf(stderr, "textshow-author: wrote %s\n", common::printable(written).c_str());
    return 0;
}

}  // namespace author
