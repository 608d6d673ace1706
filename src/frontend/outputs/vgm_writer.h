#pragma once

// Logs of OPL2 register writes in the VGM 1.51 format, the form the genuine
// FM driver's reference logs take, so a run of ours can be compared with
// them or played in any VGM player.
//
// The file is a 128-byte header (the whole of the 1.51 header: "Vgm ", the
// end-of-file offset, version 1.51, the total length in samples, the data
// offset and the YM3812 clock, every other chip's clock zero) followed by
// commands: 0x5A rr dd writes dd to register rr; 0x61 nn nn, 0x62, 0x63 and
// 0x70-0x7F wait; 0x66 ends the data. Waits count samples at 44,100 Hz, and
// each write's sample is floor(timeNs * 44100 / 1e9) taken from emulated
// time directly, so rounding never builds up over a long log.
//
// Like the other writers, it streams to a temporary file beside the
// destination and renames it into place on finish(); a failure, or a writer
// destroyed before finish(), leaves no file behind.

#include <stdint.h>

#include <cstddef>
#include <string>

#include "common/atomic_file.h"

namespace frontend {

class VgmWriter {
public:
    static constexpr uint32_t kSampleRateHz = 44100;
    static constexpr uint32_t kVersion = 0x151;
    // The AdLib card's crystal: 14.31818 MHz / 4.
    static constexpr uint32_t kYm3812ClockHz = 3579545;
    static constexpr std::size_t kHeaderBytes = 0x80;

    VgmWriter() = default;
    VgmWriter(const VgmWriter&) = delete;
    VgmWriter& operator=(const VgmWriter&) = delete;

    // Starts a log that finish() will place at `path`. Returns false and
    // sets `error` if the temporary file cannot be made or a log is already
    // open.
    bool open(const std::string& path, std::string& error);

    // Logs a write of `value` to register `reg` at emulated time `timeNs`,
    // after a wait from the previous command. A time before the previous
    // command's is taken as that command's. Does nothing when no log is
    // open; a failure to write is kept and reported by finish().
    void write(uint64_t timeNs, uint8_t reg, uint8_t value);

    // Waits until `endTimeNs` (or not at all if the last write is later),
    // ends the data, completes the header and renames the file into place.
    // On failure removes the temporary file and returns false with `error`
    // set. Either way the writer is closed.
    bool finish(uint64_t endTimeNs, std::string& error);

    bool isOpen() const { return output_.isOpen(); }

    // The sample at 44,100 Hz that emulated time `timeNs` falls in.
    static uint64_t sampleAt(uint64_t timeNs);

private:
    void waitUntil(uint64_t sample);
    void emit(const uint8_t* bytes, std::size_t count);

    common::AtomicFile output_;
    // The sample the commands so far have waited up to.
    uint64_t sample_ = 0;
    // Bytes written after the header.
    uint64_t dataBytes_ = 0;
    // The first failure since open(), empty while all is well.
    std::string failure_;
};

}  // namespace frontend
