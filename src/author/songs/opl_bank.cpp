/*
 * Turns instrument bank bytes into OplPatch records and works out the key each patch is played
 * with. A path enters at readOplBank, which either loads a folder of .sbi files or reads one file
 * and hands its bytes to readOplBankData, where the leading signature picks the IBK or the GENMIDI
 * reader. Both routes start from the built-in bank, so whatever a source lacks keeps a default
 * patch. GENMIDI bytes are rearranged operator by operator, while SBI and IBK records are copied
 * nearly as they stand. The dmxPitch mark set during reading is what cmfKeyFor later goes by.
 */
#include "author/songs/opl_bank.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "author/songs/default_bank.h"
#include "common/file_reading.h"
#include "fmdriver/opl_registers.h"

namespace author {

namespace {

// GENMIDI's layout (as Doom's DMX sound library reads it).
constexpr char kGenmidiSignature[] = "#OPL_II#";
constexpr std::size_t kGenmidiSignatureBytes = 8;
constexpr std::size_t kGenmidiPatches = kMelodicPrograms + kPercussionPatches;
constexpr std::size_t kGenmidiPatchBytes = 36;
constexpr std::size_t kGenmidiNameBytes = 32;
constexpr std::size_t kGenmidiBytes =
    kGenmidiSignatureBytes + kGenmidiPatches * (kGenmidiPatchBytes + kGenmidiNameBytes);
constexpr uint16_t kGenmidiFixedPitch = 0x0001;
// A patch's first voice starts after its flags (2 bytes), fine tuning and
// fixed note; it holds the modulator's characteristic, attack/decay,
// sustain/release, waveform, key scale level and level, the feedback byte,
// the carrier's six bytes in the same order, a byte unused, then the base
// note offset (16 bits, little-endian).
constexpr std::size_t kFirstVoiceAt = 4;
constexpr std::size_t kModulatorAt = 0;
constexpr std::size_t kFeedbackAt = 6;
constexpr std::size_t kCarrierAt = 7;
constexpr std::size_t kNoteOffsetAt = 14;

// An SBI or IBK record is already in CMF order.
constexpr std::size_t kSbiRecordAt = 36;
constexpr std::size_t kIbkRecordsAt = 4;
constexpr std::size_t kRecordBytes = 16;

// The largest bank file read: a GENMIDI lump is 11,908 bytes, an .ibk
// 3,204 and an .sbi 52.
constexpr std::size_t kMostBankFileBytes = 1u << 20;

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    return common::readFileUpTo(path, kMostBankFileBytes, "an instrument bank", bytes, error);
}

bool startsWith(std::span<const uint8_t> bytes, std::string_view signature) {
    // The size test must come first: std::equal reads signature.size() bytes from the input
    // without knowing where it ends.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// One GENMIDI operator's six bytes as the record's bytes for its registers
// (half 0 the modulator's, 1 the carrier's).
void putOperator(std::span<const uint8_t> voice, std::size_t at, OplRecord& record, std::size_t half) {
    const uint8_t characteristic = voice[at];
    const uint8_t attackDecay = voice[at + 1];
    const uint8_t sustainRelease = voice[at + 2];
    const uint8_t waveform = voice[at + 3];
    const uint8_t keyScale = voice[at + 4];
    const uint8_t level = voice[at + 5];
    record[opl::kModulatorCharacteristic + half] = characteristic;
    // The two fields share one register, scaling in the top two bits and level in the low six: a
    // keyScale of 0x80 and a level of 0x12 give 0x92.
    record[opl::kModulatorLevel + half] = static_cast<uint8_t>((keyScale & 0xC0) | (level & 0x3F));
    record[opl::kModulatorAttackDecay + half] = attackDecay;
    record[opl::kModulatorSustainRelease + half] = sustainRelease;
    record[opl::kModulatorWaveform + half] = static_cast<uint8_t>(waveform & 0x03);
}

// Indexes without checking, so it needs the whole 36-byte patch; readGenmidiBank slices it to that
// size.
OplPatch genmidiPatch(std::span<const uint8_t> patch) {
    OplPatch result;
    const uint16_t flags = static_cast<uint16_t>(patch[0] | patch[1] << 8);
    result.fixedPitch = (flags & kGenmidiFixedPitch) != 0;
    result.fixedNote = static_cast<uint8_t>(patch[3] & 0x7F);
    // A two-voice patch plays its first voice only.
    const std::span<const uint8_t> voice = patch.subspan(kFirstVoiceAt, 16);
    putOperator(voice, kModulatorAt, result.record, 0);
    putOperator(voice, kCarrierAt, result.record, 1);
    // Only feedback and connection: GENMIDI files often carry OPL3 panning bits.
    result.record[opl::kFeedbackConnectionByte] = static_cast<uint8_t>(voice[kFeedbackAt] & 0x0F);
    // The bytes are joined as unsigned and the cast restores the sign: 0xF4 0xFF becomes 0xFFF4,
    // which is -12.
    result.noteOffset = static_cast<int16_t>(voice[kNoteOffsetAt] | voice[kNoteOffsetAt + 1] << 8);
    // Without this mark cmfKeyFor would return the note as it is and ignore the fixed note and the
    // offset.
    result.dmxPitch = true;
    return result;
}

// Leaves dmxPitch false, so cmfKeyFor passes notes through unchanged. The caller must supply at
// least 16 bytes.
OplPatch recordPatch(std::span<const uint8_t> bytes) {
    OplPatch result;
    std::copy_n(bytes.begin(), kRecordBytes, result.record.begin());
    // Ten operator bytes and the feedback byte are in use; the other five are cleared so that
    // whatever a file keeps there does not reach the record.
    std::fill(result.record.begin() + 11, result.record.end(), uint8_t{0});
    return result;
}

bool readSbiFolder(const std::string& path, OplBank& bank, std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code code;
    // Both the constructor and increment() report through `code` instead of throwing, and either
    // failure ends the loop. That is why `code` is checked after it, before the list is taken as
    // complete.
    for (std::filesystem::directory_iterator it(path, code), end; !code && it != end; it.increment(code)) {
        std::string extension = it->path().extension().string();
        // std::tolower takes an unsigned char's value; a negative char would be undefined
        // behaviour.
        std::ranges::transform(extension, extension.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        if (extension == ".sbi") {
            files.push_back(it->path());
        }
    }
    if (code) {
        error = "cannot list the folder \"" + path + "\"";
        return false;
    }
    if (files.empty()) {
        error = "the folder \"" + path + "\" holds no .sbi files";
        return false;
    }
    // Each file takes one slot of bank.melodic, so a longer list would write past its end.
    if (files.size() > kMelodicPrograms) {
        error = "the folder \"" + path + "\" holds " + std::to_string(files.size()) + " .sbi files; at most " +
                std::to_string(kMelodicPrograms) + " programs";
        return false;
    }
    // Listing order is unspecified, and a file's place decides its program number. Names compare
    // as text, not as numbers: 10.sbi comes before 2.sbi.
    std::ranges::sort(files);
    for (std::size_t program = 0; program < files.size(); ++program) {
        std::vector<uint8_t> bytes;
        // The first bad file stops the load, with the programs before it already replaced in
        // `bank`.
        if (!readFile(files[program].string(), bytes, error) ||
            !readSbiInstrument(bytes, files[program].string(), bank.melodic[program], error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint8_t cmfKeyFor(const OplPatch& patch, uint8_t note) {
    if (!patch.dmxPitch) {
        return note;
    }
    // DMX's own range, kept as DMX keeps it: by whole octaves.
    constexpr int kDmxHighestNote = 95;
    constexpr int kDmxOctaveBelowCmf = 12;
    // A fixed note ignores both the played note and the offset. The sum is an int, so it can hold
    // values below 0 or above 127 until the loops fold it.
    int dmxNote = patch.fixedPitch ? patch.fixedNote : note + patch.noteOffset;
    while (dmxNote < 0) {
        dmxNote += 12;
    }
    while (dmxNote > kDmxHighestNote) {
        dmxNote -= 12;
    }
    // The result lies in 12-107. Note 60 with offset -12 gives 48, then key 60; note 127 with
    // offset 0 folds through 115 and 103 to 91, then key 103; note 5 with offset -12 folds from -7
    // to 5, then key 17.
    return static_cast<uint8_t>(dmxNote + kDmxOctaveBelowCmf);
}

bool readGenmidiBank(std::span<const uint8_t> bytes, OplBank& bank, std::string& error) {
    // The array also holds a terminating NUL, which the explicit length leaves out.
    if (!startsWith(bytes, std::string_view(kGenmidiSignature, kGenmidiSignatureBytes))) {
        error = "not a GENMIDI lump (it does not start with \"#OPL_II#\")";
        return false;
    }
    // The names must be present although they are not read. Nothing is written to `bank` until
    // both checks have passed.
    if (bytes.size() < kGenmidiBytes) {
        error = "the GENMIDI lump is " + std::to_string(bytes.size()) + " bytes; it needs " +
                std::to_string(kGenmidiBytes);
        return false;
    }
    for (std::size_t i = 0; i < kGenmidiPatches; ++i) {
        const OplPatch patch = genmidiPatch(bytes.subspan(kGenmidiSignatureBytes + i * kGenmidiPatchBytes, kGenmidiPatchBytes));
        // Patches 0-127 are programs; patch 128 becomes percussion[0], the one for drum note 35.
        if (i < kMelodicPrograms) {
            bank.melodic[i] = patch;
        } else {
            bank.percussion[i - kMelodicPrograms] = patch;
        }
    }
    return true;
}

OplBank defaultOplBank() {
    OplBank bank;
    std::string error;
    // The lump is checked at build time by the tests; it always reads.
    readGenmidiBank(kDefaultGenmidiLump, bank, error);
    return bank;
}

bool readOplBankData(std::span<const uint8_t> bytes, const std::string& name, OplBank& bank, std::string& error) {
    // Replaces whatever the caller had in `bank`, even if the read then fails. The IBK branch
    // fills only the melodic half, so its drums come from here.
    bank = defaultOplBank();
    if (startsWith(bytes, "IBK\x1A")) {
        // That is 4 + 128 * 16 = 2052 bytes. Anything after the records is not read, so a file
        // that ends there still loads.
        if (bytes.size() < kIbkRecordsAt + kMelodicPrograms * kRecordBytes) {
            error = "\"" + name + "\" is a truncated IBK bank (" + std::to_string(bytes.size()) + " bytes)";
            return false;
        }
        for (std::size_t program = 0; program < kMelodicPrograms; ++program) {
            bank.melodic[program] = recordPatch(bytes.subspan(kIbkRecordsAt + program * kRecordBytes, kRecordBytes));
        }
        return true;
    }
    // Tested here as well as in readGenmidiBank so that an unknown format gets a message listing
    // every accepted kind.
    if (!startsWith(bytes, "#OPL_II#")) {
        error = "\"" + name + "\" is not a GENMIDI lump, an IBK bank or a folder of .sbi files";
        return false;
    }
    if (!readGenmidiBank(bytes, bank, error)) {
        error = "\"" + name + "\": " + error;
        return false;
    }
    return true;
}

bool readSbiInstrument(std::span<const uint8_t> bytes, const std::string& name, OplPatch& patch, std::string& error) {
    // One message covers a wrong signature and a file under 52 bytes; `patch` keeps its value in
    // both cases.
    if (!startsWith(bytes, "SBI\x1A") || bytes.size() < kSbiRecordAt + kRecordBytes) {
        error = "\"" + name + "\" is not an SBI instrument (\"SBI\\x1A\", a name, 16 bytes)";
        return false;
    }
    patch = recordPatch(bytes.subspan(kSbiRecordAt, kRecordBytes));
    return true;
}

bool readOplBank(const std::string& path, OplBank& bank, std::string& error) {
    std::error_code code;
    // With `code` passed, a path that cannot be examined gives false instead of throwing, and goes
    // on to readFile.
    if (std::filesystem::is_directory(path, code)) {
        bank = defaultOplBank();
        return readSbiFolder(path, bank, error);
    }
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, error)) {
        return false;
    }
    return readOplBankData(bytes, path, bank, error);
}

}  // namespace author
