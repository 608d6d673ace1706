/*
 * Recognises MZ executables and finds the presentation block through the record in their header,
 * checking its place against the file's size.
 */
#include "author/executables/dos_executable.h"

#include "author/executables/executable_block.h"
#include "formats/block_layout.h"

namespace author {
namespace {

// Callers must ensure that at + 1 lies inside the span; nothing is checked here.
uint16_t word(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t doubleWord(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint32_t>(word(bytes, at)) | (static_cast<uint32_t>(word(bytes, at + 2)) << 16);
}

constexpr std::size_t kHeaderParagraphsField = 0x08;
constexpr std::size_t kRecordAt = 0x1C;

}  // namespace

bool isMzExecutable(std::span<const uint8_t> start) {
    return start.size() >= 2 && start[0] == 'M' && start[1] == 'Z';
}

bool locateDosBlock(std::span<const uint8_t> header, uint64_t fileSize, BlockLocation& location,
                    std::string& reason) {
    // The size word is the last field read, at 0x24 and 0x25, so 0x26 bytes cover every access
    // below.
    if (header.size() < kDosHeaderBytesRead || fileSize < kDosHeaderBytesRead) {
        reason = "is a DOS executable too short to be a textshow player";
        return false;
    }
    if (header[kRecordAt] != 'T' || header[kRecordAt + 1] != 'S' || header[kRecordAt + 2] != 'B' ||
        header[kRecordAt + 3] != 'K') {
        reason = "is a DOS executable but not a textshow player: its header names no presentation block";
        return false;
    }
    const uint64_t offset = doubleWord(header, kRecordAt + 4);
    const uint16_t size = word(header, kRecordAt + 8);
    // The header's length is counted in paragraphs of 16 bytes: 0x20 means 512.
    const uint64_t headerBytes = static_cast<uint64_t>(word(header, kHeaderParagraphsField)) * 16;
    if (size != formats::kBlockSize) {
        reason = "is not a usable textshow player: its header gives a block of " + std::to_string(size) +
                 " bytes, not 38,101";
        return false;
    }
    // Testing offset > fileSize first keeps the subtraction from wrapping. In a file of 100,000
    // bytes the last offset accepted is 61,899. The location is written only once all checks pass.
    if (offset < headerBytes || offset > fileSize || fileSize - offset < size) {
        reason = "is a damaged or truncated DOS player: its block lies outside its load image";
        return false;
    }
    location.fileOffset = offset;
    location.size = size;
    location.kind = ExecutableKind::Dos;
    return true;
}

}  // namespace author
