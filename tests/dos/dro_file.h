#pragma once

// Reads DOSBox's raw OPL captures (DRO version 2.0): register writes with
// their times in milliseconds from the capture's start.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

struct DroWrite {
    uint64_t timeMs = 0;
    uint16_t reg = 0;  // 0x100 added for the second register bank
    uint8_t value = 0;
};

bool parseDro(std::span<const uint8_t> bytes, std::vector<DroWrite>& writes, std::string& error);

}  // namespace testing_support
