#pragma once

// Reads VGM logs of OPL2 register writes, for tests: the genuine driver's
// reference logs and the ones frontend::VgmWriter makes. Only what such a
// log holds is understood: 0x5A (YM3812 write), the waits 0x61, 0x62, 0x63
// and 0x70-0x7F, and 0x66 (end of data). Any other command is an error, so
// a log that would need more than this reader knows is never half read.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

struct VgmWrite {
    // When the write happens, in samples at 44,100 Hz from the log's start.
    uint64_t sample = 0;
    uint8_t reg = 0;
    uint8_t value = 0;
    bool operator==(const VgmWrite&) const = default;
};

struct VgmLog {
    uint32_t version = 0;
    uint32_t ym3812ClockHz = 0;
    // The total length the header gives (offset 0x18).
    uint32_t headerTotalSamples = 0;
    // Where the commands start in the file.
    uint32_t dataStart = 0;
    // The sum of every wait in the data.
    uint64_t endSample = 0;
    std::vector<VgmWrite> writes;
};

// Parses a whole file's bytes. `log` is replaced only on success; on
// failure returns false with `error` saying what is wrong and where.
bool parseVgmLog(std::span<const uint8_t> bytes, VgmLog& log, std::string& error);

// Reads and parses the file at `path`.
bool readVgmLog(const std::string& path, VgmLog& log, std::string& error);

}  // namespace testing_support
