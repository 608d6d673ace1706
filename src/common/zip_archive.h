#pragma once

// A zip archive made in memory, to hand someone several files as one (a
// DOS presentation with its driver): each member deflated, stamped with
// one fixed time so that the same files always make the same archive.
// Written with Debian's libzip.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace common {

struct ZipMember {
    std::string name;  // its path in the archive, '/' between folders
    std::span<const uint8_t> bytes;
};

// The archive of `members` in their order. Returns false with `error`
// saying why when libzip refuses one.
bool zipArchiveOf(const std::vector<ZipMember>& members, std::vector<uint8_t>& archive, std::string& error);

}  // namespace common
