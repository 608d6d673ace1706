#include <cstdio>

#include "author/commands/commands.h"
#include "author/executables/block_source.h"
#include "author/executables/dos_executable.h"
#include "author/executables/executable_block.h"
#include "author/commands/presentation_inputs.h"
#include "common/atomic_file.h"
#include "common/file_reading.h"
#include "common/printable.h"
#include "formats/block_extension.h"

namespace author {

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
    formats::extension::TallScreen tall;
    if (dos && !outputPath.empty() &&
        common::readExtension(presentation.extension, tall) == formats::extension::Check::Valid &&
        tall.rows > kDosMostTallRows) {
        reportError("the DOS player holds at most " + common::withThousands(kDosMostTallRows) +
                    " rows in conventional memory; this art keeps " + common::withThousands(tall.rows) +
                    ": choose rows with --rows FIRST-LAST");
        return kExitInput;
    }
    reportWarnings(warnings);
    if (!outputPath.empty() && !writeExecutableWithBlock(templatePath, presentation, outputPath, error)) {
        reportError(error);
        return kExitOutput;
    }
    if (!blockOutPath.empty() &&
        !common::writeFileAtomically(blockOutPath, common::extendedBlockBytes(presentation), error)) {
        reportError(error);
        return kExitOutput;
    }
    return 0;
}

}  // namespace author
