#include "frontend/outputs/wav_writer.h"
#include "common/errno_text.h"
#include "frontend/outputs/recording_file.h"

#include <errno.h>
#include <stdio.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

namespace frontend {
namespace {

using common::describeErrno;

// The WAVE format tag of integer PCM.
constexpr uint16_t kFormatPcm = 1;

// Low byte first: 0xAC44 is stored as 44 AC.
void put16(uint8_t* destination, uint16_t value) {
    destination[0] = static_cast<uint8_t>(value);
    destination[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* destination, uint32_t value) {
    destination[0] = static_cast<uint8_t>(value);
    destination[1] = static_cast<uint8_t>(value >> 8);
    destination[2] = static_cast<uint8_t>(value >> 16);
    destination[3] = static_cast<uint8_t>(value >> 24);
}

// The length a header gives when it cannot be filled in at the end (a pipe,
// a terminal): the largest, which readers of a stream take as "read to the
// end".
constexpr uint32_t kStreamedLength = 0xFFFF'FFFFu;

// The 44-byte header of a PCM stereo file holding `frames` frames, or of
// one of unknown length.
std::array<uint8_t, WavWriter::kHeaderBytes> makeHeader(uint32_t sampleRateHz, std::optional<uint64_t> frames) {
    const uint32_t dataBytes =
        frames ? static_cast<uint32_t>(*frames * WavWriter::kBlockAlignBytes) : kStreamedLength - 36;
    std::array<uint8_t, WavWriter::kHeaderBytes> header{};
    std::memcpy(&header[0], "RIFF", 4);
    // Everything after the RIFF chunk's own id and size.
    put32(&header[4], 36 + dataBytes);
    std::memcpy(&header[8], "WAVE", 4);
    std::memcpy(&header[12], "fmt ", 4);
    put32(&header[16], 16);
    put16(&header[20], kFormatPcm);
    put16(&header[22], WavWriter::kChannels);
    put32(&header[24], sampleRateHz);
    put32(&header[28], sampleRateHz * WavWriter::kBlockAlignBytes);
    put16(&header[32], WavWriter::kBlockAlignBytes);
    put16(&header[34], WavWriter::kBitsPerSample);
    std::memcpy(&header[36], "data", 4);
    put32(&header[40], frames ? dataBytes : kStreamedLength);
    return header;
}

}  // namespace

bool WavWriter::open(const std::string& path, uint32_t sampleRateHz, std::string& error) {
    if (output_.isOpen()) {
        error = "cannot write \"" + path + "\": the recording of \"" + output_.path() +
                "\" is still open";
        return false;
    }
    // The byte rate in the header is 32-bit too.
    if (sampleRateHz == 0 || sampleRateHz > 0xFFFF'FFFFu / kBlockAlignBytes) {
        error = "cannot write \"" + path + "\": sample rate " + std::to_string(sampleRateHz) +
                " Hz is out of range";
        return false;
    }
    if (!output_.open(path, error)) {
        return false;
    }
    sampleRateHz_ = sampleRateHz;
    framesWritten_ = 0;
    failure_.clear();
    // A header for an empty recording holds the place of the real one; a
    // destination that cannot be gone back into gets a streamed one.
    const auto header = makeHeader(sampleRateHz_, output_.seekable() ? std::optional<uint64_t>(0) : std::nullopt);
    if (fwrite(header.data(), 1, header.size(), output_.file()) != header.size()) {
        failure_ = describeErrno(errno);
    }
    return true;
}

void WavWriter::append(const int16_t* interleavedStereo, std::size_t frames) {
    // After a failure nothing more is written, so no samples can follow a gap.
    if (!output_.isOpen() || !failure_.empty() || frames == 0) {
        return;
    }
    // Compared by subtraction because framesWritten_ + frames could wrap around for a huge count;
    // framesWritten_ never exceeds kMaxFrames, so the difference cannot.
    if (frames > kMaxFrames - framesWritten_) {
        // The block is refused whole, and the recording with it: finish() will discard what was
        // written so far.
        failure_ = "the recording is longer than a WAV file can hold (" +
                   std::to_string(kMaxFrames) + " frames)";
        return;
    }
    // Samples are stored little-endian whatever the host's byte order: a
    // little-endian host's samples are written as they are.
    const std::size_t samples = frames * kChannels;
    const void* data = interleavedStereo;
    if constexpr (std::endian::native != std::endian::little) {
        bytes_.resize(samples * 2);
        for (std::size_t i = 0; i < samples; ++i) {
            // The cast to unsigned keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
            put16(&bytes_[2 * i], static_cast<uint16_t>(interleavedStereo[i]));
        }
        data = bytes_.data();
    }
    if (fwrite(data, 1, samples * 2, output_.file()) != samples * 2) {
        failure_ = describeErrno(errno);
        return;
    }
    framesWritten_ += frames;
}

bool WavWriter::finish(std::string& error) {
    if (!output_.isOpen()) {
        error = "cannot finish a WAV recording: none is open";
        return false;
    }
    // A streamed recording keeps the header it started with.
    if (output_.seekable()) {
        rewriteHeader(output_, makeHeader(sampleRateHz_, framesWritten_), failure_);
    }
    return commitRecording(output_, failure_, error);
}

}  // namespace frontend
