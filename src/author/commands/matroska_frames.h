#pragma once

// A Matroska stream of uncompressed RGBA pictures, each with its own time,
// for ffmpeg to read from a pipe: the one container ffmpeg reads raw
// pictures from with a time stamp each, so a video can carry only the
// pictures that change (a still screen is one picture, however long it
// stays). Written as it goes: the segment's size is left unknown, and each
// picture is a cluster of its own (a cluster's block times are 16-bit
// offsets, too short to span a long still stretch).

#include <cstdint>
#include <vector>

namespace author {

// Times are in microseconds: the stream's time scale is 1,000 ns.
constexpr uint64_t kMatroskaTimeScaleNs = 1000;

// The stream's start: its header and the one video track, `width` x
// `height` pictures of 4 bytes a pixel, R, G, B, A in memory order.
std::vector<uint8_t> matroskaStreamStart(int width, int height);

// What goes before a picture's `pictureBytes` bytes: a cluster at `timeUs`
// holding one key-frame block.
std::vector<uint8_t> matroskaPictureHeader(uint64_t timeUs, uint64_t pictureBytes);

}  // namespace author
