#pragma once

// OPL2 instrument banks for turning MIDI programs into CMF instrument
// records: the GENMIDI lump of a Doom WAD (the default is freedoom's,
// built in), a Sound Blaster .ibk bank, or a folder of .sbi instruments.
// Each patch is kept as a 16-byte CMF record: modulator then carrier for the
// OPL registers 0x20, 0x40, 0x60, 0x80 and 0xE0, then the 0xC0 byte
// (feedback and connection), then five bytes of padding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace author {

using OplRecord = std::array<uint8_t, 16>;

constexpr std::size_t kMelodicPrograms = 128;
// GENMIDI's percussion patches are for General MIDI drum notes 35-81.
constexpr uint8_t kFirstPercussionNote = 35;
constexpr std::size_t kPercussionPatches = 47;

// The CMF driver keys note 60 at F-number 343 in block 4 (middle C, 261.6 Hz,
// at multiplier 1): it plays each MIDI note at its General MIDI pitch.
// GENMIDI banks were made for Doom's DMX library, whose frequency table keys
// note n where the CMF driver keys n + 12 (its note 0 is F-number 344 in
// block 0, the CMF driver's note 12), so every GENMIDI patch was tuned to
// sound right one octave up: most carry a base note offset of -12, the rest
// halve the pitch with a carrier multiplier of 0.5. A key for the CMF driver
// is the note DMX would play, plus 12. SBI and IBK instruments are Creative's
// own records, made for the CMF driver's mapping: their keys are the notes.
struct OplPatch {
    OplRecord record{};
    // GENMIDI's fixed-pitch flag: every note plays `fixedNote` (in DMX's
    // numbering).
    bool fixedPitch = false;
    uint8_t fixedNote = 0;
    // Semitones GENMIDI adds to every note the patch plays.
    int16_t noteOffset = 0;
    // Whether the patch is keyed in DMX's numbering, an octave below the
    // CMF driver's.
    bool dmxPitch = false;
};

// The key the CMF driver is to play for a MIDI note on this patch, so that
// it sounds as the patch's bank meant: for GENMIDI, DMX's note (fixed, or
// the note plus the offset, brought into DMX's 0-95 by octaves as DMX does)
// plus 12; for SBI and IBK, the note itself.
uint8_t cmfKeyFor(const OplPatch& patch, uint8_t note);

struct OplBank {
    std::array<OplPatch, kMelodicPrograms> melodic{};
    std::array<OplPatch, kPercussionPatches> percussion{};
};

// Reads a GENMIDI lump ("#OPL_II#", 175 patches of 36 bytes, 175 names).
bool readGenmidiBank(std::span<const uint8_t> bytes, OplBank& bank, std::string& error);

// The built-in bank: freedoom's GENMIDI.
OplBank defaultOplBank();

// Reads a bank file's bytes: a GENMIDI lump or an .ibk file ("IBK\x1A", 128
// records of 16 bytes). Programs and drums the bank does not hold keep the
// built-in bank's patches. Errors name the file as `name` (its path).
bool readOplBankData(std::span<const uint8_t> bytes, const std::string& name, OplBank& bank, std::string& error);

// Reads one .sbi instrument's bytes ("SBI\x1A", a 32-byte name, a record);
// errors name the file as `name`.
bool readSbiInstrument(std::span<const uint8_t> bytes, const std::string& name, OplPatch& patch, std::string& error);

// Reads the bank at `path`: a bank file as readOplBankData does, or a folder
// of .sbi files taken in name order as programs 0, 1, ... (the programs and
// drums it does not hold keep the built-in bank's patches).
bool readOplBank(const std::string& path, OplBank& bank, std::string& error);

}  // namespace author
