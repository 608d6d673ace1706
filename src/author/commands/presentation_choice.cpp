/*
 * Gets a presentation's block in one of two ways: read from the source named, or assembled from a
 * person's files on the block inside a template executable. withScreenAsGiven settles first which
 * way applies.
 */
#include "author/commands/presentation_choice.h"

#include <vector>

#include "author/executables/block_source.h"
#include "author/executables/executable_block.h"

namespace author {

// Changes a copy, and only when the source is no presentation and no screen was given.
PresentationChoice withScreenAsGiven(const PresentationChoice& choice) {
    if (choice.source.empty() || !choice.inputs.screenPath.empty() || namesPresentation(choice.source)) {
        return choice;
    }
    PresentationChoice asScreen = choice;
    asScreen.source.clear();
    asScreen.inputs.screenPath = choice.source;
    return asScreen;
}

bool choosePresentationBlock(const PresentationChoice& given, common::ExtendedBlock& presentation,
                             std::string& error, const std::string& about) {
    const PresentationChoice choice = withScreenAsGiven(given);
    // A source that is no presentation is still here only if a screen was given as well, so
    // neither can be chosen over the other.
    if (!choice.source.empty() && !choice.inputs.screenPath.empty() && !namesPresentation(choice.source)) {
        error = "\"" + choice.source + "\" is not a presentation, and --screen gives the screen: give one of them";
        return false;
    }
    if (!choice.source.empty()) {
        return readBlockSource(choice.source, presentation, error);
    }
    Block templateBlock{};
    if (!readBlockFromExecutable(templatePathOf(choice.inputs), templateBlock, error)) {
        error = "template: " + error;
        return false;
    }
    std::vector<std::string> warnings;
    if (!assembleBlock(choice.inputs, templateBlock, presentation, warnings, error)) {
        return false;
    }
    if (!about.empty()) {
        for (std::string& warning : warnings) {
            warning = about + ": " + warning;
        }
    }
    // Reached only when the build succeeded; a failed one gives its error alone.
    reportWarnings(warnings);
    return true;
}

}  // namespace author
