#pragma once

// The name a person most likely meant when they typed one that is not known:
// for "did you mean --display?" after a mistyped option or command.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The steps (a letter added, dropped, changed, or two neighbours swapped)
// that turn `from` into `to`.
std::size_t editDistance(std::string_view from, std::string_view to);

// The one of `known` nearest to `typed`, when it is near enough to be a typo
// of it (a step for every four letters, at least one); on a tie, the first.
std::optional<std::string> nearestName(std::string_view typed, const std::vector<std::string>& known);

}  // namespace common
