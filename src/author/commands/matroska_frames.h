#pragma once

// A Matroska stream of uncompressed RGBA pictures, each with its own time,
// and the sound beside them as 16-bit PCM, for ffmpeg to read from a pipe:
// the one container ffmpeg reads raw pictures from with a time stamp each,
// so a video can carry only the pictures that change (a still screen is one
// picture, however long it stays), and the sound can go into the same
// encoding as it is made. Written as it goes: the segment's size is left
// unknown, and each block is a cluster of its own (a cluster's block times
// are 16-bit offsets, too short to span a long still stretch).

#include <cstdint>
#include <vector>

namespace author {

// Times are in microseconds: the stream's time scale is 1,000 ns.
constexpr uint64_t kMatroskaTimeScaleNs = 1000;

// The stream's two tracks.
enum class MatroskaTrack : uint8_t { Picture = 1, Sound = 2 };

struct MatroskaTracks {
    // `pictureWidth` x `pictureHeight` pictures of 4 bytes a pixel, R, G,
    // B, A in memory order.
    int pictureWidth = 0;
    int pictureHeight = 0;
    // Interleaved stereo 16-bit little-endian samples at this rate.
    uint32_t soundRateHz = 0;
};

// The stream's start: its header and its tracks.
std::vector<uint8_t> matroskaStreamStart(const MatroskaTracks& tracks);

// What goes before a block's `bytes` bytes of `track` (a picture, or a run
// of samples): a cluster at `timeUs` holding one key-frame block.
std::vector<uint8_t> matroskaBlockHeader(MatroskaTrack track, uint64_t timeUs, uint64_t bytes);

}  // namespace author
