#pragma once

// The presentation's option values by name, as the authoring tool reads and
// reports them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace author {

enum class EffectSlot { Clear, Reveal };

// "dissolve", "fadeout", "scrolloff", "slidedown", "fold", "whiteflash" (and
// "none") for the opening and closing effects; "fadein", "rollin", "unfold"
// (and "none") for the reveal; or a number 0-255.
std::optional<uint8_t> parseEffect(std::string_view text, EffectSlot slot);
// The name of an option value, or "none" / "unknown (N)" when it selects
// nothing.
std::string effectName(uint8_t value, EffectSlot slot);
// The effect as a caption reads it ("slides down", "rolls in"); empty for
// none, or a value that selects nothing.
std::string effectPhrase(uint8_t value, EffectSlot slot);

}  // namespace author
