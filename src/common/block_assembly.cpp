#include "common/block_assembly.h"

#include <algorithm>
#include <iterator>

namespace common {

namespace {

std::span<uint8_t> area(BlockBytes& block, uint16_t offset, uint16_t size) {
    return std::span<uint8_t>(block).subspan(offset, size);
}

}  // namespace

BlockBytes blockOfFiller() {
    BlockBytes block{};
    const std::span<uint8_t> font = area(block, formats::kFontImageOffset, formats::kFontImageSize);
    std::fill(font.begin(), font.end(), formats::kFontFiller);
    std::copy(std::begin(formats::kFontFillerStart), std::end(formats::kFontFillerStart), font.begin());
    const std::span<uint8_t> music = area(block, formats::kMusicAreaOffset, formats::kMusicAreaSize);
    std::fill(music.begin(), music.end(), formats::kMusicFiller);
    return block;
}

bool placeBlockParts(const BlockParts& parts, BlockBytes& block, std::string& error) {
    if (parts.screen.size() != formats::kScreenImageSize) {
        error = "the screen image has " + std::to_string(parts.screen.size()) + " bytes; it needs " +
                std::to_string(formats::kScreenImageSize);
        return false;
    }
    if (parts.font && parts.font->size() != formats::kFontImageSize) {
        error = "the font has " + std::to_string(parts.font->size()) + " bytes; it needs " +
                std::to_string(formats::kFontImageSize);
        return false;
    }
    if (parts.song && parts.song->empty()) {
        error = "the song is empty";
        return false;
    }
    if (parts.song && parts.song->size() > formats::kMusicAreaSize) {
        error = "the song has " + std::to_string(parts.song->size()) + " bytes; at most " +
                std::to_string(formats::kMusicAreaSize) + " fit in the block";
        return false;
    }

    std::copy(parts.screen.begin(), parts.screen.end(), block.begin() + formats::kScreenImageOffset);
    std::copy(parts.options.begin(), parts.options.end(), block.begin() + formats::kOptionsOffset);
    if (parts.font) {
        std::copy(parts.font->begin(), parts.font->end(), block.begin() + formats::kFontImageOffset);
    }
    if (parts.song) {
        const std::span<uint8_t> music = area(block, formats::kMusicAreaOffset, formats::kMusicAreaSize);
        std::fill(music.begin(), music.end(), formats::kMusicFiller);
        std::copy(parts.song->begin(), parts.song->end(), music.begin());
    }
    return true;
}

bool buildBlock(const BlockParts& parts, BlockBytes& block, std::string& error) {
    BlockBytes built = blockOfFiller();
    if (!placeBlockParts(parts, built, error)) {
        return false;
    }
    block = built;
    return true;
}

}  // namespace common
