// The OPL2 instrument bank readers: a bank file (a GENMIDI lump or an .ibk)
// and one .sbi instrument (as program 0 of the built-in bank, as a folder of
// one would give). A bank read is then used as the MIDI conversion uses it:
// every patch's key for the lowest, middle and highest notes must be a MIDI
// note, and a short song playing programs 0 and 127 and a drum of each kind
// must convert to a song the block's song check takes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "author/songs/midi_to_cmf.h"
#include "author/songs/opl_bank.h"
#include "author/songs/song_check.h"

namespace {

// A format 0 Standard MIDI File, 96 ticks a quarter note: program 0 on
// channel 1 and program 127 on channel 2 at the lowest and highest notes, and
// on channel 10 (drums) a bass drum, a snare, a tom, a cymbal and a hi-hat,
// each note ended a quarter note later.
// clang-format off
constexpr std::array<uint8_t, 80> kSong = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,  // header: format 0, one track, 96 ticks a quarter
    'M', 'T', 'r', 'k', 0, 0, 0, 58,                    // the track, 58 bytes
    0, 0xC0, 0,                                         // channel 1: program 0
    0, 0xC1, 127,                                       // channel 2: program 127
    0, 0x90, 0, 100,                                    // channel 1: note 0 on
    0, 0x91, 127, 100,                                  // channel 2: note 127 on
    0, 0x99, 35, 100,                                   // drums: bass drum
    0, 38, 100,                                         // snare (running status)
    0, 45, 100,                                         // tom
    0, 49, 100,                                         // cymbal
    0, 42, 100,                                         // hi-hat
    96, 0x80, 0, 0,                                     // a quarter later, all off
    0, 0x81, 127, 0,                                    //
    0, 0x89, 35, 0,                                     //
    0, 38, 0,                                           //
    0, 45, 0,                                           //
    0, 49, 0,                                           //
    0, 42, 0,                                           //
    0, 0xFF, 0x2F, 0,                                   // end of track
};
// clang-format on
static_assert(kSong.size() == 14 + 8 + kSong[21], "the track's length is its chunk's");

void useBank(const author::OplBank& bank) {
    for (const uint8_t note : {uint8_t{0}, uint8_t{60}, uint8_t{127}}) {
        for (const author::OplPatch& patch : bank.melodic) {
            if (author::cmfKeyFor(patch, note) > 127) {
                __builtin_trap();  // a key that would read as a status byte: a finding
            }
        }
        for (const author::OplPatch& patch : bank.percussion) {
            if (author::cmfKeyFor(patch, note) > 127) {
                __builtin_trap();
            }
        }
    }
    author::MidiConversion conversion;
    std::string error;
    if (!author::convertMidiToCmf(kSong, bank, {}, conversion, error) ||
        !author::checkSongForBlock(conversion.cmf, error)) {
        __builtin_trap();  // any bank that reads converts this song: a finding
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const author::OplBank builtIn = author::defaultOplBank();
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    author::OplBank bank;
    if (author::readOplBankData(bytes, "the input", bank, error)) {
        useBank(bank);
    }
    author::OplPatch patch;
    if (author::readSbiInstrument(bytes, "the input", patch, error)) {
        bank = builtIn;
        bank.melodic[0] = patch;
        useBank(bank);
    }
    return 0;
}
