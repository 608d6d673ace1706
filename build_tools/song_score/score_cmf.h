#pragma once

// A flattened score written as a CMF song, through the one CMF writer
// (asset_io/cmf_writer.h).

#include <cstdint>
#include <vector>

#include "asset_io/cmf_writer.h"
#include "build_tools/song_score/score.h"

namespace build_tools {

using InstrumentRecord = asset_io::CmfInstrumentRecord;

// The instrument's 16-byte CMF record: modulator then carrier for each of the
// OPL registers 0x20, 0x40, 0x60, 0x80 and 0xE0, the 0xC0 byte, then zeros.
InstrumentRecord instrumentRecord(const Instrument& instrument);

// The score as a CMF 1.1 file: the header, the title, composer and remarks
// strings, the instrument block and the music block. The music block starts
// with controller 0x67 (rhythm mode on, when the score asks for it) and a
// program change for each channel in use, then plays the notes (a note off
// is a note on with velocity 0; running status throughout; at one tick, note
// offs come before note ons) and ends with FF 2F 00 at the end of the form.
std::vector<uint8_t> buildCmf(const Score& score);

}  // namespace build_tools
