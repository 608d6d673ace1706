#pragma once

// The presentation a command was given: an executable or block named, or
// one built from a person's files on the template's block.

#include <string>

#include "author/commands.h"
#include "author/presentation_inputs.h"

namespace author {

// Fills `block`; warnings of the build from inputs are reported on stderr.
bool choosePresentationBlock(const PresentationChoice& choice, Block& block, std::string& error);

}  // namespace author
