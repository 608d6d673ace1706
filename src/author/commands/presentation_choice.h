#pragma once

// The presentation a command was given: an executable or block named, or
// one built from a person's files on the template's block.

#include <string>

#include "author/commands/commands.h"
#include "author/commands/presentation_inputs.h"

namespace author {

// Fills `block`; warnings of the build from inputs are reported on stderr,
// each after `about` when given (a gallery names the file they are about).
bool choosePresentationBlock(const PresentationChoice& choice, Block& block, std::string& error,
                             const std::string& about = "");

}  // namespace author
