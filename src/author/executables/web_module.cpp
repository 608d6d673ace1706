/*
 * Finds, checks and replaces the presentation block that a WebAssembly module carries in a custom
 * section. Reading and writing both start by splitting the module into sections that view the
 * caller's bytes, so a damaged module is refused before anything is taken from it. Reading then
 * wants exactly one block section, long enough for a block and with a readable extension or none
 * after it. Writing copies the other sections unchanged and appends one new block section, whether
 * or not the module had one.
 */
#include "author/executables/web_module.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "formats/block_extension.h"

namespace author {

namespace {

// The four magic bytes, then version 1 as a little-endian 32-bit number. The same bytes open a
// rebuilt module.
constexpr std::array<uint8_t, 8> kWasmHeader = {0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00};
constexpr uint8_t kCustomSectionId = 0;
constexpr uint8_t kLastKnownSectionId = 12;  // data count

// An unsigned LEB128 number of at most 32 bits, as section sizes are.
std::optional<uint32_t> readLeb128(std::span<const uint8_t> bytes, std::size_t& position) {
    uint64_t value = 0;
    // Each byte gives seven bits, lowest first, and a set top bit means more follow: 0xAC 0x02 is
    // 44 + (2 << 7) = 300. Five bytes are the limit; they can hold 35 bits, hence the 64-bit value
    // and the range check at the end.
    for (int shift = 0; shift < 35; shift += 7) {
        if (position >= bytes.size()) {
            return std::nullopt;
        }
        const uint8_t byte = bytes[position++];
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            if (value > UINT32_MAX) {
                return std::nullopt;
            }
            return static_cast<uint32_t>(value);
        }
    }
    return std::nullopt;
}

// Writes the shortest form: 300 leaves 44 with 2 still to come, so 0xAC then 0x02. The test comes
// after the loop body so that zero still yields one byte.
void appendLeb128(std::vector<uint8_t>& out, uint32_t value) {
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) {
            byte |= 0x80;
        }
        out.push_back(byte);
    } while (value != 0);
}

// Offsets count from the module's start. The name and payload point into the module's own bytes,
// so a Section is usable only while those bytes live.
struct Section {
    std::size_t start = 0;  // of its id byte
    std::size_t end = 0;    // one past its contents
    uint8_t id = 0;
    std::string_view name;  // custom sections only
    std::span<const uint8_t> payload;  // a custom section's bytes after its name
};

// Splits the module into its sections, checking each lies within it.
bool readSections(std::span<const uint8_t> module, std::vector<Section>& sections, std::string& error) {
    if (!isWasmModule(module)) {
        error = "it is not a WebAssembly module";
        return false;
    }
    std::size_t position = kWasmHeader.size();
    while (position < module.size()) {
        Section section;
        section.start = position;
        section.id = module[position++];
        const std::optional<uint32_t> size = readLeb128(module, position);
        // Compares with the bytes left instead of adding the size to the position, so a huge size
        // cannot wrap round. The subtraction is sound because readLeb128 never moves the position
        // past the end.
        if (!size || *size > module.size() - position) {
            // The failing section is not in the list yet, so the list's size is its index, counted
            // from zero.
            error = "the module is damaged: section " + std::to_string(sections.size()) + " runs past its end";
            return false;
        }
        if (section.id > kLastKnownSectionId) {
            error = "the module is damaged: section " + std::to_string(sections.size()) + " has unknown id " +
                    std::to_string(section.id);
            return false;
        }
        section.end = position + *size;
        if (section.id == kCustomSectionId) {
            std::size_t namePosition = position;
            // The view stops at the section's end, so a name length cut short there fails and does
            // not read on into the next section.
            const std::optional<uint32_t> nameSize = readLeb128(module.first(section.end), namePosition);
            if (!nameSize || *nameSize > section.end - namePosition) {
                error = "the module is damaged: a custom section's name runs past the section";
                return false;
            }
            section.name = std::string_view(reinterpret_cast<const char*>(module.data() + namePosition), *nameSize);
            section.payload = module.subspan(namePosition + *nameSize, section.end - namePosition - *nameSize);
        }
        sections.push_back(section);
        position = section.end;
    }
    return true;
}

bool isBlockSection(const Section& section) {
    return section.id == kCustomSectionId && section.name == kWasmBlockSectionName;
}

}  // namespace

bool isWasmModule(std::span<const uint8_t> bytes) {
    // The length is tested first because std::equal reads eight bytes from the input without
    // knowing where it ends.
    return bytes.size() >= kWasmHeader.size() && std::equal(kWasmHeader.begin(), kWasmHeader.end(), bytes.begin());
}

bool findWasmBlock(std::span<const uint8_t> module, std::span<const uint8_t>& block, std::string& error) {
    std::span<const uint8_t> extension;
    return findWasmBlock(module, block, extension, error);
}

bool findWasmBlock(std::span<const uint8_t> module, std::span<const uint8_t>& block,
                   std::span<const uint8_t>& extension, std::string& error) {
    std::vector<Section> sections;
    if (!readSections(module, sections, error)) {
        return false;
    }
    const auto count = std::count_if(sections.begin(), sections.end(), isBlockSection);
    if (count == 0) {
        error = std::string("the module carries no presentation (no \"") + kWasmBlockSectionName + "\" section)";
        return false;
    }
    if (count > 1) {
        error = std::string("the module has ") + std::to_string(count) + " \"" + kWasmBlockSectionName +
                "\" sections; a page carries one presentation";
        return false;
    }
    const Section& section = *std::find_if(sections.begin(), sections.end(), isBlockSection);
    if (section.payload.size() < formats::kBlockSize) {
        error = std::string("its \"") + kWasmBlockSectionName + "\" section is " +
                std::to_string(section.payload.size()) + " bytes; a presentation block is " +
                std::to_string(formats::kBlockSize) + " bytes, or more with an extension";
        return false;
    }
    // Empty when the payload is exactly one block long.
    const std::span<const uint8_t> after = section.payload.subspan(formats::kBlockSize);
    formats::extension::TallScreen screen;
    const formats::extension::Check check = common::readExtension(after, screen);
    if (check != formats::extension::Check::Valid && check != formats::extension::Check::Absent) {
        error = std::string("its \"") + kWasmBlockSectionName + "\" section holds " +
                std::to_string(section.payload.size()) + " bytes, and those after the block are no extension: " +
                formats::extension::describe(check);
        return false;
    }
    // Set only once every check has passed, so a failure leaves the caller's spans as they were.
    // Both view the module's memory and copy nothing.
    block = section.payload.first(formats::kBlockSize);
    extension = after;
    return true;
}

bool wasmModuleWithBlock(std::span<const uint8_t> module, const common::BlockBytes& block, std::vector<uint8_t>& result,
                         std::string& error) {
    return wasmModuleWithBlock(module, block, {}, result, error);
}

// The new block section always goes last, wherever an old one stood, and every old one is dropped,
// so a module with duplicates that findWasmBlock refuses comes out with one. The output is built
// apart and moved into the result at the end, which leaves the result untouched on failure.
bool wasmModuleWithBlock(std::span<const uint8_t> module, const common::BlockBytes& block,
                         std::span<const uint8_t> extension, std::vector<uint8_t>& result, std::string& error) {
    std::vector<Section> sections;
    if (!readSections(module, sections, error)) {
        return false;
    }
    std::vector<uint8_t> out(kWasmHeader.begin(), kWasmHeader.end());
    for (const Section& section : sections) {
        if (!isBlockSection(section)) {
            // Copied from the id byte on, so the section's size field keeps its original encoding.
            out.insert(out.end(), module.begin() + static_cast<std::ptrdiff_t>(section.start),
                       module.begin() + static_cast<std::ptrdiff_t>(section.end));
        }
    }
    const std::string_view name = kWasmBlockSectionName;
    // Gathered first because the section's size is written ahead of its contents and counts the
    // name too: one length byte and 14 characters add 15 to the block and extension.
    std::vector<uint8_t> contents;
    appendLeb128(contents, static_cast<uint32_t>(name.size()));
    contents.insert(contents.end(), name.begin(), name.end());
    contents.insert(contents.end(), block.begin(), block.end());
    contents.insert(contents.end(), extension.begin(), extension.end());
    out.push_back(kCustomSectionId);
    appendLeb128(out, static_cast<uint32_t>(contents.size()));
    out.insert(out.end(), contents.begin(), contents.end());
    result = std::move(out);
    return true;
}

}  // namespace author
