#pragma once

// The presentation a command was given: an executable or block named, or
// one built from a person's files on the template's block.

#include <string>

#include "author/commands/commands.h"
#include "author/commands/presentation_inputs.h"

namespace author {

// A person's art given as it stands (a source that is no presentation) is
// taken as the screen, as --screen would give it.
PresentationChoice withScreenAsGiven(const PresentationChoice& choice);

// Fills `presentation`, the block and its extension (from `choice` as
// withScreenAsGiven takes it); warnings of the build from inputs are
// reported on stderr, each after `about` when given (a gallery names the
// file they are about).
bool choosePresentationBlock(const PresentationChoice& choice, common::ExtendedBlock& presentation,
                             std::string& error, const std::string& about = "");

}  // namespace author
