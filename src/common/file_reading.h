#pragma once

// The one way the programs read a whole input file: a folder is refused for
// what it is, and no file (a device that never ends, a FIFO, a sparse file
// of gigabytes) is read past the largest input its reader takes, plus the
// one byte that shows it is larger.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

// Reads the file at `path` whole into `contents` when it holds at most
// `mostBytes` bytes. Otherwise returns false with `error` saying why:
// "cannot read "PATH": REASON", or, for a larger file,
// ""PATH" is larger than the N bytes WHAT may be" (`what` names the input:
// "a song", "a screen").
bool readFileUpTo(const std::string& path, std::size_t mostBytes, const std::string& what,
                  std::vector<uint8_t>& contents, std::string& error);

// The words of those two refusals, for a reader that reads some other way
// (through a decompressor): "cannot read "PATH": REASON" and
// ""PATH" is larger than the N bytes WHAT may be".
std::string cannotReadMessage(const std::string& path, const std::string& reason);
std::string tooLargeMessage(const std::string& path, std::size_t mostBytes, const std::string& what);

// 1234567 as "1,234,567".
std::string withThousands(uint64_t value);

}  // namespace common
