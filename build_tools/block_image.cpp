/*
 * Turns the option text and the separate parts of a presentation block into one fixed-size byte
 * array. parseBlockOptions produces the option bytes that a caller can place in BlockParts, and
 * buildBlockImage checks the parts' sizes and then copies them into their areas. Both report
 * failure by returning false with a message in `error`, and neither keeps state between calls.
 */
#include "block_image.h"

#include <algorithm>

namespace assets {

// The areas follow one another with no gaps and fill the block exactly.
static_assert(core::kScreenImageOffset == 0);
// buildBlockImage fills the four areas and nothing else, so these equalities are what guarantee
// that no byte of the block keeps an earlier value.
static_assert(core::kOptionsOffset == core::kScreenImageOffset + core::kScreenImageSize);
static_assert(core::kFontImageOffset == core::kOptionsOffset + core::kOptionsSize);
static_assert(core::kMusicAreaOffset == core::kFontImageOffset + core::kFontImageSize);
static_assert(core::kBlockSize == core::kMusicAreaOffset + core::kMusicAreaSize);

// Takes one field per pass, up to the next comma or the end of the text. Values are stored as they
// are parsed, so a failure can leave `options` partly changed: "4,2,x" fails with the first two
// already set to 4 and 2.
bool parseBlockOptions(std::string_view text, BlockOptions& options, std::string& error) {
    size_t index = 0;
    size_t position = 0;
    while (true) {
        // With no comma left, find returns npos, which min turns into the text's size; that value
        // marks the last field further down.
        const size_t end = std::min(text.find(',', position), text.size());
        const std::string_view field = text.substr(position, end - position);
        // Testing this before the field is parsed keeps the store at options[index++] inside the
        // array.
        if (index == options.size()) {
            error = "options: expected " + std::to_string(options.size()) + " numbers, got more";
            return false;
        }
        // Three digits at most keep the value at 999 or less, so the sum below cannot overflow.
        // Signs and spaces are refused, while leading zeros pass: "007" is 7.
        if (field.empty() || field.size() > 3 || field.find_first_not_of("0123456789") != std::string_view::npos) {
            error = "options: option " + std::to_string(index + 1) + " (\"" + std::string(field) +
                    "\") is not a number 0-255";
            return false;
        }
        unsigned value = 0;
        for (const char digit : field) {
            value = value * 10 + static_cast<unsigned>(digit - '0');
        }
        if (value > 255) {
            error = "options: option " + std::to_string(index + 1) + " (" + std::to_string(value) +
                    ") is not a number 0-255";
            return false;
        }
        options[index++] = static_cast<uint8_t>(value);
        if (end == text.size()) {
            break;
        }
        // After a trailing comma this equals the text's size, which substr still accepts, so the
        // next pass sees an empty field and refuses it.
        position = end + 1;
    }
    if (index != options.size()) {
        error = "options: expected " + std::to_string(options.size()) + " numbers, got " + std::to_string(index);
        return false;
    }
    return true;
}

// All the size checks come before the first write, which is how a failure leaves the block as it
// was.
bool buildBlockImage(const BlockParts& parts, BlockImage& block, std::string& error) {
    if (parts.screen.size() != core::kScreenImageSize) {
        error = "the screen image has " + std::to_string(parts.screen.size()) + " bytes; it needs " +
                std::to_string(core::kScreenImageSize);
        return false;
    }
    if (parts.font && parts.font->size() != core::kFontImageSize) {
        error = "the font has " + std::to_string(parts.font->size()) + " bytes; it needs " +
                std::to_string(core::kFontImageSize);
        return false;
    }
    if (parts.song && parts.song->empty()) {
        error = "the song is empty";
        return false;
    }
    if (parts.song && parts.song->size() > core::kMusicAreaSize) {
        error = "the song has " + std::to_string(parts.song->size()) + " bytes; at most " +
                std::to_string(core::kMusicAreaSize) + " fit in the block";
        return false;
    }

    const auto area = [&block](uint16_t offset, uint16_t size) {
        return std::span<uint8_t>(block).subspan(offset, size);
    };
    std::ranges::copy(parts.screen, area(core::kScreenImageOffset, core::kScreenImageSize).begin());
    std::ranges::copy(parts.options, area(core::kOptionsOffset, core::kOptionsSize).begin());

    const std::span<uint8_t> font = area(core::kFontImageOffset, core::kFontImageSize);
    if (parts.font) {
        std::ranges::copy(*parts.font, font.begin());
    } else {
        // The filler goes in first because the start bytes overwrite its beginning.
        std::ranges::fill(font, kFontFiller);
        std::ranges::copy(kFontFillerStart, font.begin());
    }

    const std::span<uint8_t> music = area(core::kMusicAreaOffset, core::kMusicAreaSize);
    // Filling the whole area before copying leaves filler after a song shorter than the area.
    std::ranges::fill(music, kMusicFiller);
    if (parts.song) {
        std::ranges::copy(*parts.song, music.begin());
    }
    return true;
}

}  // namespace assets
