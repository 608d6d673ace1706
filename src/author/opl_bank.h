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

struct OplPatch {
    OplRecord record{};
    // GENMIDI's fixed-pitch flag: every note plays `fixedNote`.
    bool fixedPitch = false;
    uint8_t fixedNote = 0;
    // Semitones GENMIDI adds to every note the patch plays.
    int16_t noteOffset = 0;
};

struct OplBank {
    std::array<OplPatch, kMelodicPrograms> melodic{};
    std::array<OplPatch, kPercussionPatches> percussion{};
};

// Reads a GENMIDI lump ("#OPL_II#", 175 patches of 36 bytes, 175 names).
bool readGenmidiBank(std::span<const uint8_t> bytes, OplBank& bank, std::string& error);

// The built-in bank: freedoom's GENMIDI.
OplBank defaultOplBank();

// Reads the bank at `path`: a GENMIDI lump, an .ibk file ("IBK\x1A", 128
// records of 16 bytes) or a folder of .sbi files ("SBI\x1A", a 32-byte name,
// a record), taken in name order as programs 0, 1, ... Programs and drums
// the bank does not hold keep the built-in bank's patches.
bool readOplBank(const std::string& path, OplBank& bank, std::string& error);

}  // namespace author
