/*
 * Turns the bytes of a VGM file into a list of register writes, each stamped with the sum of the
 * waits before it. readVgmLog loads the file and hands its bytes to parseVgmLog, which checks the
 * header first and then walks the commands up to 0x66. The result grows in a local log that is
 * moved to the caller's only after that command, so a failure part way leaves the caller's log as
 * it was.
 */
#include "support/vgm_log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {
namespace {

constexpr std::size_t kEndOfFileOffset = 0x04;
constexpr std::size_t kVersionOffset = 0x08;
constexpr std::size_t kTotalSamplesOffset = 0x18;
constexpr std::size_t kDataOffsetOffset = 0x34;
constexpr std::size_t kYm3812ClockOffset = 0x50;
// Before version 1.50 the data offset field was unused and the commands
// began right after a 64-byte header.
constexpr std::size_t kOldHeaderBytes = 0x40;

// Little-endian, whatever the host's byte order. The indexing is unchecked, so the caller must
// know that offset + 3 lies inside the span.
uint32_t read32(std::span<const uint8_t> bytes, std::size_t offset) {
    return uint32_t{bytes[offset]} | (uint32_t{bytes[offset + 1]} << 8) |
           (uint32_t{bytes[offset + 2]} << 16) | (uint32_t{bytes[offset + 3]} << 24);
}

std::string hex(uint64_t value) {
    // The longest text is "0x", 16 digits and the terminator, 19 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

bool parseVgmLog(std::span<const uint8_t> bytes, VgmLog& log, std::string& error) {
    if (bytes.size() < kOldHeaderBytes) {
        error = "the file is " + std::to_string(bytes.size()) + " bytes, shorter than a VGM header";
        return false;
    }
    if (bytes[0] != 'V' || bytes[1] != 'g' || bytes[2] != 'm' || bytes[3] != ' ') {
        error = "the file does not start with \"Vgm \"";
        return false;
    }
    VgmLog parsed;
    parsed.version = read32(bytes, kVersionOffset);
    parsed.headerTotalSamples = read32(bytes, kTotalSamplesOffset);
    // The field counts from its own position, hence the added 4. The sum is 64-bit so that a huge
    // field cannot wrap round to a small one.
    const uint64_t endOfFile = uint64_t{read32(bytes, kEndOfFileOffset)} + kEndOfFileOffset;
    if (endOfFile != bytes.size()) {
        error = "the header gives the file's end at " + hex(endOfFile) + " but the file is " +
                hex(bytes.size()) + " bytes";
        return false;
    }
    const uint32_t dataOffset = read32(bytes, kDataOffsetOffset);
    // Also relative to its own field: 0x0C gives 0x34 + 0x0C = 0x40.
    const uint64_t dataStart = dataOffset == 0 ? kOldHeaderBytes : uint64_t{dataOffset} + kDataOffsetOffset;
    if (dataStart >= bytes.size()) {
        error = "the data offset points to " + hex(dataStart) + ", past the file's end";
        return false;
    }
    parsed.dataStart = static_cast<uint32_t>(dataStart);
    // Header fields the data overlaps count as zero.
    if (dataStart >= kYm3812ClockOffset + 4) {
        // The data starts at 0x54 or later and inside the file, so these four bytes exist.
        // Otherwise the clock stays 0.
        parsed.ym3812ClockHz = read32(bytes, kYm3812ClockOffset);
    }

    std::size_t position = parsed.dataStart;
    uint64_t sample = 0;
    while (true) {
        if (position >= bytes.size()) {
            error = "the data ends at " + hex(position) + " without the end command 0x66";
            return false;
        }
        const uint8_t command = bytes[position];
        // Bytes the command takes, its own included.
        std::size_t length = 1;
        if (command == 0x5A || command == 0x61) {
            length = 3;
        } else if (command != 0x62 && command != 0x63 && command != 0x66 &&
                   (command < 0x70 || command > 0x7F)) {
            error = "unknown command " + hex(command) + " at " + hex(position);
            return false;
        }
        // The position is below the size here, so the subtraction cannot wrap.
        if (bytes.size() - position < length) {
            error = "command " + hex(command) + " at " + hex(position) + " is cut off by the file's end";
            return false;
        }
        if (command == 0x66) {
            break;
        }
        if (command == 0x5A) {
            // A write takes no time: writes with no wait between them share a sample.
            parsed.writes.push_back({sample, bytes[position + 1], bytes[position + 2]});
        } else if (command == 0x61) {
            // Low byte first: 0x61 0x10 0x27 waits 0x2710 = 10,000 samples.
            sample += uint32_t{bytes[position + 1]} | (uint32_t{bytes[position + 2]} << 8);
        } else if (command == 0x62) {
            // A sixtieth of a second at 44,100 Hz; 882 below is a fiftieth.
            sample += 735;
        } else if (command == 0x63) {
            sample += 882;
        } else {
            // 0x70 waits 1 sample, 0x7F waits 16.
            sample += (command & 0x0Fu) + 1u;
        }
        position += length;
    }
    // Waits after the last write count too.
    parsed.endSample = sample;
    log = std::move(parsed);
    return true;
}

bool readVgmLog(const std::string& path, VgmLog& log, std::string& error) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                     std::istreambuf_iterator<char>());
    if (stream.bad()) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    if (!parseVgmLog(bytes, log, error)) {
        error = "\"" + path + "\": " + error;
        return false;
    }
    return true;
}

}  // namespace testing_support
