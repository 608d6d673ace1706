#pragma once

// Audio recordings for the headless front end: 16-bit PCM stereo WAV files,
// written as the audio is made. Frames are appended to a temporary file in
// the destination's folder; finish() fills in the RIFF and data chunk sizes
// and renames the file over the destination, so a reader never sees a
// half-written recording and a failure leaves nothing behind. A writer
// destroyed before finish() removes its temporary file.

#include <stdint.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/atomic_file.h"

namespace frontend {

class WavWriter {
public:
    // The canonical header: RIFF, WAVE, a 16-byte fmt chunk, data.
    static constexpr std::size_t kHeaderBytes = 44;
    static constexpr uint16_t kChannels = 2;
    static constexpr uint16_t kBitsPerSample = 16;
    static constexpr uint16_t kBlockAlignBytes = kChannels * kBitsPerSample / 8;
    // The chunk sizes are 32-bit: the RIFF size (36 + data bytes) must fit.
    static constexpr uint64_t kMaxFrames = (0xFFFF'FFFFull - 36) / kBlockAlignBytes;

    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Starts a recording at `sampleRateHz` (1 or more) that finish() will
    // place at `path`. Returns false and sets `error` if the temporary file
    // cannot be made or a recording is already open.
    bool open(const std::string& path, uint32_t sampleRateHz, std::string& error);

    // Appends frames of left and right samples. Does nothing when no
    // recording is open. A failure (a full disk, a recording longer than
    // kMaxFrames) is kept and reported by finish(); later frames are dropped.
    void append(const int16_t* interleavedStereo, std::size_t frames);

    // Completes the header and renames the file into place. On failure,
    // including one kept from append(), removes the temporary file and
    // returns false with `error` set. Either way the writer is closed.
    bool finish(std::string& error);

    bool isOpen() const { return output_.isOpen(); }
    uint64_t framesWritten() const { return framesWritten_; }

private:
    common::AtomicFile output_;
    uint32_t sampleRateHz_ = 0;
    uint64_t framesWritten_ = 0;
    // The first failure since open(), empty while all is well.
    std::string failure_;
    std::vector<uint8_t> bytes_;
};

}  // namespace frontend
