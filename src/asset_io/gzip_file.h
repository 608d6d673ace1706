#pragma once

// Reading a gzip-compressed input whole (the Linux console's fonts come
// so), by the same rule and in the same words as any other input
// (common/file_reading.h): a folder is refused for what it is, and no file
// is decompressed past the most its reader takes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace asset_io {

// Reads the file at `path` through zlib into `contents`, when it
// decompresses to at most `mostBytes` bytes. zlib passes a file that is not
// compressed through unchanged, so a plain file is read as it is. Otherwise
// returns false with `error` saying why ("cannot read ...", "cannot
// decompress ...", or larger than the N bytes `what` may be).
bool readGzipFileUpTo(const std::string& path, std::size_t mostBytes, const std::string& what,
                      std::vector<uint8_t>& contents, std::string& error);

}  // namespace asset_io
