// The CMF song check the authoring tool applies to a person's song, and
// the driver load it measures by playing the song through the sequencer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "author/songs/song_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    author::SongInfo info;
    std::string error;
    author::readSongInfo(bytes, info, error);
    author::checkSongForBlock(bytes, error);
    author::songExtent(bytes);
    author::measureDriverLoad(bytes);
    return 0;
}
