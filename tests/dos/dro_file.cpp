/*
 * Checks a capture's header, then walks its code and value pairs, which either advance a running
 * clock or become a register write stamped with that clock.
 */
#include "dos/dro_file.h"

#include <cstring>

namespace testing_support {
namespace {

constexpr std::size_t kCodemapAt = 26;

}  // namespace

// A header error leaves the caller's writes as they were; a bad code later on leaves those read up
// to it.
bool parseDro(std::span<const uint8_t> bytes, std::vector<DroWrite>& writes, std::string& error) {
    if (bytes.size() < kCodemapAt || std::memcmp(bytes.data(), "DBRAWOPL", 8) != 0) {
        error = "not a DRO file";
        return false;
    }
    if (bytes[8] != 2 || bytes[9] != 0 || bytes[10] != 0 || bytes[11] != 0) {
        error = "not DRO version 2.0";
        return false;
    }
    // Little-endian; the top byte is widened before its shift to stay clear of the sign bit.
    const uint32_t pairs = static_cast<uint32_t>(bytes[12] | (bytes[13] << 8) | (bytes[14] << 16)) |
                           (static_cast<uint32_t>(bytes[15]) << 24);
    const uint8_t shortDelay = bytes[23];
    const uint8_t longDelay = bytes[24];
    const uint8_t codemapLength = bytes[25];
    if (bytes[21] != 0 || bytes[22] != 0) {
        error = "an interleaved, uncompressed capture was expected";
        return false;
    }
    const std::size_t dataAt = kCodemapAt + codemapLength;
    // The first test keeps the subtraction from wrapping.
    if (bytes.size() < dataAt || (bytes.size() - dataAt) / 2 < pairs) {
        error = "the capture is shorter than its header says";
        return false;
    }
    writes.clear();
    uint64_t timeMs = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const uint8_t code = bytes[dataAt + i * 2];
        const uint8_t value = bytes[dataAt + i * 2 + 1];
        if (code == shortDelay) {
            // Delays are stored less one: a short 0 is 1 ms, a long 1 is 512 ms.
            timeMs += value + 1u;
        } else if (code == longDelay) {
            timeMs += (value + 1u) << 8;
        } else if ((code & 0x7F) < codemapLength) {
            // Code 0x83 means codemap entry 3 in the second bank.
            const uint16_t bank = (code & 0x80) != 0 ? 0x100 : 0;
            writes.push_back({timeMs, static_cast<uint16_t>(bank | bytes[kCodemapAt + (code & 0x7F)]), value});
        } else {
            error = "a register code past the codemap at pair " + std::to_string(i);
            return false;
        }
    }
    return true;
}

}  // namespace testing_support
