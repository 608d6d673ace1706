/*
 * Turns time-stamped register writes into a stream of VGM commands. open() writes a placeholder
 * header; write() first has waitUntil() bring the log up to the write's sample, then emits the
 * command; finish() adds the last wait and the end marker and has the header written again with
 * the real totals. sample_ and dataBytes_ gather those totals, and the first error, kept in
 * failure_, stops further output until finish() reports it.
 */
#include "frontend/outputs/vgm_writer.h"
#include "common/errno_text.h"
#include "frontend/outputs/recording_file.h"

#include <errno.h>
#include <stdio.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <system_error>

namespace frontend {
namespace {

using common::describeErrno;

constexpr uint64_t kNsPerSecond = 1'000'000'000;

// Header fields, by offset (VGM 1.51).
constexpr std::size_t kEndOfFileOffset = 0x04;
constexpr std::size_t kVersionOffset = 0x08;
constexpr std::size_t kTotalSamplesOffset = 0x18;
constexpr std::size_t kDataOffsetOffset = 0x34;
constexpr std::size_t kYm3812ClockOffset = 0x50;

// Commands.
constexpr uint8_t kWriteYm3812 = 0x5A;
constexpr uint8_t kWaitSamples = 0x61;
constexpr uint8_t kWaitNtscFrame = 0x62;  // 735 samples, 1/60 s
constexpr uint8_t kWaitPalFrame = 0x63;   // 882 samples, 1/50 s
constexpr uint8_t kWaitShort = 0x70;      // low nibble + 1 samples
constexpr uint8_t kEndOfData = 0x66;

constexpr uint64_t kNtscFrameSamples = 735;
constexpr uint64_t kPalFrameSamples = 882;
constexpr uint64_t kShortWaitMaxSamples = 16;
constexpr uint64_t kLongWaitMaxSamples = 0xFFFF;

// The header's offsets and sample count are 32-bit.
constexpr uint64_t kMaxField = 0xFFFF'FFFF;

// Stores the low byte first by shifting, so the field is little-endian on any host.
void put32(uint8_t* destination, uint32_t value) {
    destination[0] = static_cast<uint8_t>(value);
    destination[1] = static_cast<uint8_t>(value >> 8);
    destination[2] = static_cast<uint8_t>(value >> 16);
    destination[3] = static_cast<uint8_t>(value >> 24);
}

// `dataBytes` counts the commands alone. With 100 bytes of them the end-of-file field is 128 + 100
// - 4 = 224, and the data offset is 0x80 - 0x34 = 0x4C whatever the length.
std::array<uint8_t, VgmWriter::kHeaderBytes> makeHeader(uint32_t totalSamples, uint32_t dataBytes) {
    std::array<uint8_t, VgmWriter::kHeaderBytes> header{};
    std::memcpy(&header[0], "Vgm ", 4);
    // Relative to the field itself, as are the other offsets.
    put32(&header[kEndOfFileOffset],
          static_cast<uint32_t>(VgmWriter::kHeaderBytes + dataBytes - kEndOfFileOffset));
    put32(&header[kVersionOffset], VgmWriter::kVersion);
    put32(&header[kTotalSamplesOffset], totalSamples);
    // The commands follow the full 1.51 header.
    put32(&header[kDataOffsetOffset],
          static_cast<uint32_t>(VgmWriter::kHeaderBytes - kDataOffsetOffset));
    put32(&header[kYm3812ClockOffset], VgmWriter::kYm3812ClockHz);
    return header;
}

}  // namespace

// 1.5 s gives 1 * 44100 + 500,000,000 * 44100 / 1e9 = 66,150. Multiplying the whole time at once
// would overflow 64 bits after about 4.8 days.
uint64_t VgmWriter::sampleAt(uint64_t timeNs) {
    // Whole seconds give whole samples; the remainder is under a second, so
    // remainder * 44100 fits easily in 64 bits.
    return timeNs / kNsPerSecond * kSampleRateHz + timeNs % kNsPerSecond * kSampleRateHz / kNsPerSecond;
}

bool VgmWriter::open(const std::string& path, std::string& error) {
    if (output_.isOpen()) {
        error = "cannot write \"" + path + "\": the log \"" + output_.path() + "\" is still open";
        return false;
    }
    if (!output_.open(path, error)) {
        return false;
    }
    if (!output_.seekable()) {
        output_.discard();
        error = "cannot write \"" + path + "\": a VGM log's header gives its length, filled in at the end, so "
                "it needs a file to go back into, not a pipe or a terminal";
        return false;
    }
    sample_ = 0;
    dataBytes_ = 0;
    failure_.clear();
    // A header for an empty log holds the place of the real one.
    const auto header = makeHeader(0, 0);
    // A failure here does not fail open(): it is kept, emit() then writes nothing, and finish()
    // returns it.
    if (fwrite(header.data(), 1, header.size(), output_.file()) != header.size()) {
        failure_ = describeErrno(errno);
    }
    return true;
}

void VgmWriter::write(uint64_t timeNs, uint8_t reg, uint8_t value) {
    if (!output_.isOpen()) {
        return;
    }
    waitUntil(sampleAt(timeNs));
    const uint8_t command[3] = {kWriteYm3812, reg, value};
    emit(command, sizeof command);
}

bool VgmWriter::finish(uint64_t endTimeNs, std::string& error) {
    if (!output_.isOpen()) {
        error = "cannot finish a VGM log: none is open";
        return false;
    }
    waitUntil(sampleAt(endTimeNs));
    const uint8_t end = kEndOfData;
    emit(&end, 1);
    // Tested before the casts below cut both totals to 32 bits. Once `failure_` is set,
    // rewriteHeader() leaves the file alone, so a cut total is never written.
    if (failure_.empty() && (sample_ > kMaxField || kHeaderBytes + dataBytes_ > kMaxField)) {
        failure_ = "the log is longer than a VGM file can hold";
    }
    rewriteHeader(output_, makeHeader(static_cast<uint32_t>(sample_), static_cast<uint32_t>(dataBytes_)), failure_);
    return commitRecording(output_, failure_, error);
}

void VgmWriter::waitUntil(uint64_t sample) {
    // Times never go back: a write stamped before the previous command
    // happens together with it.
    uint64_t remaining = sample > sample_ ? sample - sample_ : 0;
    // Moved on by the full wait at once; the loop only splits that wait into commands. 70,000
    // samples become 0x61 FF FF (65,535) and 0x61 71 11 (4,465).
    sample_ += remaining;
    while (remaining > 0) {
        if (remaining <= kShortWaitMaxSamples) {
            // `remaining` is 1 to 16 here, so remaining - 1 fits the low nibble: 1 gives 0x70 and
            // 16 gives 0x7F.
            const auto command = static_cast<uint8_t>(kWaitShort | (remaining - 1));
            emit(&command, 1);
            return;
        }
        if (remaining == kNtscFrameSamples || remaining == kPalFrameSamples) {
            const uint8_t command = remaining == kNtscFrameSamples ? kWaitNtscFrame : kWaitPalFrame;
            emit(&command, 1);
            return;
        }
        // What is left after a full chunk goes through the shorter forms again: 66,270 samples are
        // one 65,535 wait and then the single byte 0x62.
        const uint64_t chunk = remaining < kLongWaitMaxSamples ? remaining : kLongWaitMaxSamples;
        const uint8_t command[3] = {kWaitSamples, static_cast<uint8_t>(chunk),
                                    static_cast<uint8_t>(chunk >> 8)};
        emit(command, sizeof command);
        remaining -= chunk;
    }
}

void VgmWriter::emit(const uint8_t* bytes, std::size_t count) {
    if (!failure_.empty()) {
        return;
    }
    if (fwrite(bytes, 1, count, output_.file()) != count) {
        failure_ = describeErrno(errno);
        return;
    }
    // Counted only after a complete write, as the header's end-of-file offset is worked out from
    // this.
    dataBytes_ += count;
}

}  // namespace frontend
