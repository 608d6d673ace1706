#pragma once

// The presentation block inside the DOS player (TEXTSHOW.EXE). Its linker
// script writes where the block lies into the MZ header's spare bytes after
// the fields DOS reads, at 0x1C: "TSBK", the block's offset in the file
// (32 bits) and its size (16 bits), all little-endian, taken from the link
// itself. So the block is found from the build's own map, never by looking
// for its bytes.

#include <cstdint>
#include <span>
#include <string>

namespace author {

inline constexpr std::size_t kDosHeaderBytesRead = 0x26;

// The tallest screen the DOS player holds: it reads its extension into the
// conventional memory past itself, which must also leave room for the
// resident FM driver. The player takes 74 KB and 3,000 rows 480 KB, within
// the 618 KB DOSBox leaves free with TEXTFM loaded.
inline constexpr std::size_t kDosMostTallRows = 3000;

struct BlockLocation;

// True for a file that starts as an MZ executable.
bool isMzExecutable(std::span<const uint8_t> start);

// Reads the block's place from the first kDosHeaderBytesRead bytes of a
// file of `fileSize` bytes. On failure `reason` says what is wrong, to
// follow the file's name.
bool locateDosBlock(std::span<const uint8_t> header, uint64_t fileSize, BlockLocation& location,
                    std::string& reason);

}  // namespace author
