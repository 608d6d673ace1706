/*
 * Translates effects between their option values and words, in both directions. A word's position
 * in its table is the option value, so the name and caption tables must keep the same order. The
 * slot picks the table, since one number means different effects in the two slots.
 */
#include "author/commands/effect_names.h"

#include <charconv>
#include <iterator>

#include "formats/presentation_options.h"

namespace author {

namespace {

// The names by option value (formats/presentation_options.h).
constexpr const auto& kClearNames = formats::kClearEffectNames;
constexpr const auto& kRevealNames = formats::kRevealEffectNames;

// The same, as a caption says what the screen does, by option value.
constexpr const char* kClearPhrases[] = {"",           "dissolves", "fades out",    "scrolls off",
                                         "slides down", "folds",     "flashes white"};
constexpr const char* kRevealPhrases[] = {"", "fades in", "rolls in", "unfolds"};
// These catch an effect that gains a name but no phrase, or the reverse. They compare lengths
// only, so a wrong order still compiles.
static_assert(std::size(kClearPhrases) == std::size(kClearNames));
static_assert(std::size(kRevealPhrases) == std::size(kRevealNames));

// The match is exact, so the caller lowers the text first. N is deduced from the array, and the
// index found is the option value.
template <std::size_t N>
std::optional<uint8_t> lookUp(std::string_view text, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (std::string_view(names[i]) == text) {
            return static_cast<uint8_t>(i);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint8_t> parseEffect(std::string_view text, EffectSlot slot) {
    std::string lower(text);
    for (char& c : lower) {
        // Only ASCII letters are changed, so the locale has no influence.
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    const auto named = slot == EffectSlot::Clear ? lookUp(lower, kClearNames) : lookUp(lower, kRevealNames);
    if (named) {
        return named;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(lower.data(), lower.data() + lower.size(), value);
    // The whole text must be a number: "12x" stops before the x and is refused, and "256" parses
    // but does not fit a byte. "7" and "007" both give 7.
    if (error != std::errc{} || end != lower.data() + lower.size() || lower.empty() || value > 255) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

std::string effectName(uint8_t value, EffectSlot slot) {
    if (slot == EffectSlot::Clear && value < std::size(kClearNames)) {
        return std::string(kClearNames[value]);
    }
    if (slot == EffectSlot::Reveal && value < std::size(kRevealNames)) {
        return std::string(kRevealNames[value]);
    }
    return "none (" + std::to_string(value) + ")";
}

std::string effectPhrase(uint8_t value, EffectSlot slot) {
    // Value 0 has an empty phrase in both tables, so it reads the same as a value beyond the
    // table.
    if (slot == EffectSlot::Clear && value < std::size(kClearPhrases)) {
        return kClearPhrases[value];
    }
    if (slot == EffectSlot::Reveal && value < std::size(kRevealPhrases)) {
        return kRevealPhrases[value];
    }
    return "";
}

}  // namespace author
