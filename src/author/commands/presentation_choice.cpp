/*
 * Turns a presentation choice into a block by one of two routes: a named source is read as it
 * stands, while inputs are assembled over the block of the template executable.
 */
#include "author/commands/presentation_choice.h"

#include <vector>

#include "author/executables/block_source.h"
#include "author/executables/executable_block.h"

namespace author {

bool choosePresentationBlock(const PresentationChoice& choice, Block& block, std::string& error,
                             const std::string& about) {
    // A named source wins, and the inputs are then not looked at.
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
    // Reached only after a successful build; a failed one reports its error without the warnings
    // gathered so far.
    reportWarnings(warnings);
    return true;
}

}  // namespace author
