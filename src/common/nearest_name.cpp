/*
 * Picks, from a list of known names, the one that takes the fewest edits to reach from what was
 * typed, within a limit that grows with its length.
 */
#include "common/nearest_name.h"

#include <algorithm>

namespace common {

std::size_t editDistance(std::string_view from, std::string_view to) {
    // Three rows of the table of distances between prefixes: a swap of two
    // neighbours looks two rows back.
    std::vector<std::size_t> beforeLast(to.size() + 1, 0);
    std::vector<std::size_t> last(to.size() + 1, 0);
    std::vector<std::size_t> current(to.size() + 1, 0);
    for (std::size_t j = 0; j <= to.size(); ++j) {
        last[j] = j;
    }
    for (std::size_t i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t changed = from[i - 1] == to[j - 1] ? 0 : 1;
            current[j] = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + changed});
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
                current[j] = std::min(current[j], beforeLast[j - 2] + 1);
            }
        }
        // Rotates the rows: the finished row becomes last, the old last becomes beforeLast, and
        // the oldest is left in current to be overwritten.
        std::swap(beforeLast, last);
        std::swap(last, current);
    }
    return last[to.size()];
}

std::optional<std::string> nearestName(std::string_view typed, const std::vector<std::string>& known) {
    // Leading dashes do not count: "--dispaly" has 7 letters, so 7 / 4 allows 1 step. A name of
    // dashes alone counts 0 letters.
    const std::size_t letters = typed.size() - std::min(typed.find_first_not_of('-'), typed.size());
    const std::size_t allowed = std::max<std::size_t>(1, letters / 4);
    std::optional<std::string> nearest;
    // Starting one past the limit lets a single strict comparison enforce both the limit and
    // first-wins ties.
    std::size_t nearestDistance = allowed + 1;
    for (const std::string& name : known) {
        const std::size_t distance = editDistance(typed, name);
        if (distance < nearestDistance) {
            nearest = name;
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace common
