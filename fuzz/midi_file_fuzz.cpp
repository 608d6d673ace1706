// The Standard MIDI File reader, and the conversion of what it reads into a
// CMF song with the built-in bank, as textshow-author's midi2cmf and build
// do it: once with the clock rate chosen as the tool chooses it, once at the
// slowest clock rate cut halfway through the song (the cut, its key-offs and
// the coarse ticks). A converted song must be one the block's song check
// takes: the tool puts it in a presentation.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "author/songs/midi_file.h"
#include "author/songs/midi_to_cmf.h"
#include "author/songs/opl_bank.h"
#include "author/songs/song_check.h"

namespace {

void convertAndCheck(std::span<const uint8_t> bytes, const author::OplBank& bank,
                     const author::MidiConversionOptions& options) {
    author::MidiConversion conversion;
    std::string error;
    if (!author::convertMidiToCmf(bytes, bank, options, conversion, error)) {
        return;
    }
    if (!author::checkSongForBlock(conversion.cmf, error)) {
        __builtin_trap();  // the tool made a song it cannot use: a finding
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const author::OplBank bank = author::defaultOplBank();
    const std::span<const uint8_t> bytes(data, size);
    author::MidiSong song;
    std::string error;
    if (!author::readMidiFile(bytes, song, error)) {
        return 0;
    }
    convertAndCheck(bytes, bank, {});
    author::MidiConversionOptions cut;
    cut.ticksPerSecond = author::kMinClockRate;
    cut.cutAtUs = song.lengthUs / 2;
    convertAndCheck(bytes, bank, cut);
    return 0;
}
