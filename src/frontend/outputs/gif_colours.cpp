/*
 * Open addressing with linear probing over a fixed array, where a key and its table index share a
 * slot number. add() and find() must walk the same probe path, and both stop because at most 256
 * of the 1024 slots are ever filled. nearest() scans the colour list instead.
 */
#include "frontend/outputs/gif_colours.h"

#include <limits>

namespace frontend {

// The old indices may stay: one is read only where its key matches, and zeroed keys match no
// colour.
void GifColours::clear() {
    keys_.fill(0);
    colours_.clear();
}

int GifColours::add(uint32_t rgba) {
    for (uint32_t slot = slotOf(rgba);; slot = (slot + 1) % kSlots) {
        if (keys_[slot] == rgba) {
            return indices_[slot];
        }
        if (keys_[slot] == 0) {
            if (colours_.size() == kMostColours) {
                return -1;
            }
            keys_[slot] = rgba;
            indices_[slot] = static_cast<uint8_t>(colours_.size());
            colours_.push_back(rgba);
            return indices_[slot];
        }
    }
}

int GifColours::find(uint32_t rgba) const {
    for (uint32_t slot = slotOf(rgba);; slot = (slot + 1) % kSlots) {
        if (keys_[slot] == rgba) {
            return indices_[slot];
        }
        if (keys_[slot] == 0) {
            return -1;
        }
    }
}

int GifColours::nearest(uint32_t rgba) const {
    const auto component = [](uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t index = 0; index < colours_.size(); ++index) {
        int distance = 0;
        for (const int shift : {0, 8, 16}) {
            const int difference = component(rgba, shift) - component(colours_[index], shift);
            distance += difference * difference;
        }
        // Strictly less, so a tie keeps the lower index; an empty table gives 0.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(index);
        }
    }
    return best;
}

}  // namespace frontend
