#include "author/commands/presentation_choice.h"

#include <vector>

#include "author/executables/block_source.h"
#include "author/executables/executable_block.h"

namespace author {

bool choosePresentationBlock(const PresentationChoice& choice, Block& block, std::string& error,
                             const std::string& about) {
    if (!choice.source.empty() && !namesPresentation(choice.source)) {
        // A person's art given as it stands: a presentation of it is made
        // with the other inputs, as --screen would.
        if (!choice.inputs.screenPath.empty()) {
            error = "\"" + choice.source + "\" is not a presentation, and --screen gives the screen: give one of them";
            return false;
        }
        PresentationChoice asScreen = choice;
        asScreen.source.clear();
        asScreen.inputs.screenPath = choice.source;
        return choosePresentationBlock(asScreen, block, error, about);
    }
    if (!choice.source.empty()) {
        return readBlockSource(choice.source, block, error);
    }
    Block templateBlock{};
    if (!readBlockFromExecutable(templatePathOf(choice.inputs), templateBlock, error)) {
        error = "template: " + error;
        return false;
    }
    std::vector<std::string> warnings;
    if (!assembleBlock(choice.inputs, templateBlock, block, warnings, error)) {
        return false;
    }
    if (!about.empty()) {
        for (std::string& warning : warnings) {
            warning = about + ": " + warning;
        }
    }
    reportWarnings(warnings);
    return true;
}

}  // namespace author
