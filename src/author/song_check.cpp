#include "author/song_check.h"

#include <cstdio>
#include <utility>

#include "core/block/block.h"

namespace author {

namespace {

// The CMF header's layout: the signature, then 16-bit little-endian fields
// at these offsets. Version 1.0 keeps the instrument count in one byte and
// has no basic tempo, so its header is 37 bytes; version 1.1's is 40.
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kInstrumentOffsetAt = 6;
constexpr std::size_t kMusicOffsetAt = 8;
constexpr std::size_t kTicksPerQuarterAt = 10;
constexpr std::size_t kTicksPerSecondAt = 12;
constexpr std::size_t kTitleOffsetAt = 14;
constexpr std::size_t kComposerOffsetAt = 16;
constexpr std::size_t kRemarksOffsetAt = 18;
constexpr std::size_t kChannelsInUseAt = 20;
constexpr std::size_t kInstrumentCountAt = 36;
constexpr std::size_t kBasicTempoAt = 38;
constexpr std::size_t kHeaderSizeVersion10 = 37;
constexpr std::size_t kHeaderSizeVersion11 = 40;
constexpr uint16_t kVersion10 = 0x0100;
constexpr uint16_t kVersion11 = 0x0101;
constexpr std::size_t kInstrumentRecordSize = 16;

// Controller 0x67 switches the driver's rhythm mode on (nonzero) or off.
constexpr uint8_t kRhythmModeController = 0x67;
constexpr uint8_t kEndOfTrackMeta = 0x2F;

uint16_t readWord(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::string versionName(uint16_t version) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u (0x%04X)", static_cast<unsigned>(version >> 8),
                  static_cast<unsigned>(version & 0xFF), static_cast<unsigned>(version));
    return text;
}

// A NUL-terminated string, ended by the input's end if no NUL comes first.
// Bytes outside printable ASCII read as '?' so a report shows that they are
// there without printing control codes.
std::string readString(std::span<const uint8_t> bytes, uint16_t offset) {
    std::string text;
    if (offset == 0) {
        return text;
    }
    for (std::size_t at = offset; at < bytes.size() && bytes[at] != 0; ++at) {
        const uint8_t byte = bytes[at];
        text += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?';
    }
    return text;
}

std::string pastTheEnd(const char* what, std::size_t offset, std::size_t fileSize) {
    return std::string("the ") + what + " offset " + std::to_string(offset) + " is past the end of the " +
           std::to_string(fileSize) + "-byte file";
}

// Reads the music block byte by byte; every read says whether the byte was
// inside the input.
class MusicReader {
public:
    MusicReader(std::span<const uint8_t> bytes, std::size_t position) : bytes_(bytes), position_(position) {}

    std::size_t position() const { return position_; }

    bool readByte(uint8_t& value) {
        if (position_ >= bytes_.size()) {
            return false;
        }
        value = bytes_[position_];
        ++position_;
        return true;
    }

    // A variable-length quantity of at most four bytes, as the driver reads
    // it: a fourth byte ends the number whatever its top bit.
    bool readVariableLength(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte = 0;
            if (!readByte(byte)) {
                return false;
            }
            value = (value << 7) | (byte & 0x7Fu);
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        return true;
    }

    bool skip(std::size_t count) {
        if (count > bytes_.size() - position_) {
            return false;
        }
        position_ += count;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t position_ = 0;
};

enum class EventResult { Continue, SongEnds, RanOut };

struct EventWalk {
    bool endFound = false;
    std::size_t endPosition = 0;  // just past the ending event, when found
    uint64_t ticks = 0;
    std::size_t noteCount = 0;
    bool usesRhythmMode = false;
};

// One event after its delta, read as the music driver reads it.
EventResult readEvent(MusicReader& reader, uint8_t& runningStatus, EventWalk& walk) {
    uint8_t first = 0;
    if (!reader.readByte(first)) {
        return EventResult::RanOut;
    }
    uint8_t status = runningStatus;
    if ((first & 0x80) != 0) {
        status = first;
        if (status < 0xF0) {
            runningStatus = status;
            if (!reader.readByte(first)) {
                return EventResult::RanOut;
            }
        }
    } else if (status == 0) {
        return EventResult::Continue;  // a data byte with no status before it: the driver skips it
    }
    uint8_t second = 0;
    switch (status & 0xF0) {
    case 0x80:
    case 0xA0:
    case 0xE0: return reader.readByte(second) ? EventResult::Continue : EventResult::RanOut;
    case 0x90:
        if (!reader.readByte(second)) {
            return EventResult::RanOut;
        }
        if ((second & 0x7F) != 0) {  // velocity 0 is a note off
            ++walk.noteCount;
        }
        return EventResult::Continue;
    case 0xB0:
        if (!reader.readByte(second)) {
            return EventResult::RanOut;
        }
        if ((first & 0x7F) == kRhythmModeController && (second & 0x7F) != 0) {
            walk.usesRhythmMode = true;
        }
        return EventResult::Continue;
    case 0xC0:
    case 0xD0: return EventResult::Continue;  // their one data byte is `first`
    default: break;
    }
    uint32_t length = 0;
    switch (status) {
    case 0xF0:
    case 0xF7:
        return reader.readVariableLength(length) && reader.skip(length) ? EventResult::Continue
                                                                        : EventResult::RanOut;
    case 0xFF: {
        uint8_t type = 0;
        if (!reader.readByte(type) || !reader.readVariableLength(length) || !reader.skip(length)) {
            return EventResult::RanOut;
        }
        return type == kEndOfTrackMeta ? EventResult::SongEnds : EventResult::Continue;
    }
    case 0xFC: return EventResult::SongEnds;  // stop
    case 0xF1:
    case 0xF3: return reader.skip(1) ? EventResult::Continue : EventResult::RanOut;
    case 0xF2: return reader.skip(2) ? EventResult::Continue : EventResult::RanOut;
    default: return EventResult::Continue;  // other system bytes carry no data
    }
}

// Delta, event, delta, event, ... from the music block to the end of track,
// the stop event, or the end of the input. Every turn reads at least one
// byte, so the walk ends on any input.
EventWalk walkEvents(std::span<const uint8_t> bytes, std::size_t musicOffset) {
    EventWalk walk;
    MusicReader reader(bytes, musicOffset);
    uint8_t runningStatus = 0;
    for (;;) {
        uint32_t delta = 0;
        if (!reader.readVariableLength(delta)) {
            return walk;
        }
        const EventResult result = readEvent(reader, runningStatus, walk);
        if (result == EventResult::RanOut) {
            return walk;
        }
        walk.ticks += delta;
        if (result == EventResult::SongEnds) {
            walk.endFound = true;
            walk.endPosition = reader.position();
            return walk;
        }
    }
}

bool readHeader(std::span<const uint8_t> bytes, SongInfo& info, std::string& error) {
    const std::size_t size = bytes.size();
    if (size == 0) {
        error = "not a CMF file: it is empty";
        return false;
    }
    if (size < 4 || bytes[0] != 'C' || bytes[1] != 'T' || bytes[2] != 'M' || bytes[3] != 'F') {
        error = "not a CMF file: no \"CTMF\" signature";
        return false;
    }
    if (size < kVersionAt + 2) {
        error = "the CMF header is cut short: the file is " + std::to_string(size) + " bytes, and the header takes " +
                std::to_string(kHeaderSizeVersion11) + " (" + std::to_string(kHeaderSizeVersion10) +
                " in version 1.0)";
        return false;
    }
    info.version = readWord(bytes, kVersionAt);
    if (info.version != kVersion10 && info.version != kVersion11) {
        error = "CMF version " + versionName(info.version) + " is not one this tool reads (1.0 or 1.1)";
        return false;
    }
    const std::size_t headerSize = info.version == kVersion10 ? kHeaderSizeVersion10 : kHeaderSizeVersion11;
    if (size < headerSize) {
        error = "the CMF header is cut short: the file is " + std::to_string(size) + " bytes, and a version " +
                versionName(info.version) + " header takes " + std::to_string(headerSize);
        return false;
    }
    info.instrumentOffset = readWord(bytes, kInstrumentOffsetAt);
    info.musicOffset = readWord(bytes, kMusicOffsetAt);
    info.ticksPerQuarter = readWord(bytes, kTicksPerQuarterAt);
    info.ticksPerSecond = readWord(bytes, kTicksPerSecondAt);
    info.titleOffset = readWord(bytes, kTitleOffsetAt);
    info.composerOffset = readWord(bytes, kComposerOffsetAt);
    info.remarksOffset = readWord(bytes, kRemarksOffsetAt);
    for (std::size_t channel = 0; channel < info.channelsInUse.size(); ++channel) {
        info.channelsInUse[channel] = bytes[kChannelsInUseAt + channel];
    }
    if (info.version == kVersion10) {
        info.instrumentCount = bytes[kInstrumentCountAt];
        info.basicTempo = 0;
    } else {
        info.instrumentCount = readWord(bytes, kInstrumentCountAt);
        info.basicTempo = readWord(bytes, kBasicTempoAt);
    }

    // An empty instrument block may sit at the very end; the music block
    // needs at least its first byte inside.
    if (info.instrumentOffset > size) {
        error = pastTheEnd("instrument block", info.instrumentOffset, size);
        return false;
    }
    if (info.musicOffset >= size) {
        error = pastTheEnd("music block", info.musicOffset, size);
        return false;
    }
    const struct {
        const char* name;
        uint16_t offset;
    } strings[] = {{"title", info.titleOffset}, {"composer", info.composerOffset}, {"remarks", info.remarksOffset}};
    for (const auto& string : strings) {
        if (string.offset != 0 && string.offset >= size) {
            error = pastTheEnd(string.name, string.offset, size);
            return false;
        }
    }
    const std::size_t instrumentEnd =
        std::size_t{info.instrumentOffset} + std::size_t{info.instrumentCount} * kInstrumentRecordSize;
    if (instrumentEnd > size) {
        error = "the instrument count " + std::to_string(info.instrumentCount) + " does not fit: " +
                std::to_string(info.instrumentCount) + " records of " + std::to_string(kInstrumentRecordSize) +
                " bytes from offset " + std::to_string(info.instrumentOffset) + " would end at byte " +
                std::to_string(instrumentEnd) + ", past the end of the " + std::to_string(size) + "-byte file";
        return false;
    }
    info.title = readString(bytes, info.titleOffset);
    info.composer = readString(bytes, info.composerOffset);
    info.remarks = readString(bytes, info.remarksOffset);
    return true;
}

}  // namespace

bool readSongInfo(std::span<const uint8_t> bytes, SongInfo& info, std::string& error) {
    SongInfo read;
    if (!readHeader(bytes, read, error)) {
        return false;
    }
    const EventWalk walk = walkEvents(bytes, read.musicOffset);
    read.hasEndOfTrack = walk.endFound;
    read.songLength = walk.endFound ? walk.endPosition : bytes.size();
    read.noteCount = walk.noteCount;
    read.usesRhythmMode = walk.usesRhythmMode;
    read.lengthSeconds =
        read.ticksPerSecond == 0 ? 0.0 : static_cast<double>(walk.ticks) / static_cast<double>(read.ticksPerSecond);
    info = std::move(read);
    return true;
}

bool checkSongForBlock(std::span<const uint8_t> bytes, std::string& error) {
    SongInfo info;
    if (!readSongInfo(bytes, info, error)) {
        return false;
    }
    if (bytes.size() > core::kMusicAreaSize) {
        error = "the song is " + std::to_string(bytes.size()) + " bytes; the music area holds " +
                std::to_string(core::kMusicAreaSize);
        return false;
    }
    return true;
}

std::size_t songExtent(std::span<const uint8_t> musicArea) {
    SongInfo info;
    std::string error;
    if (readSongInfo(musicArea, info, error) && info.hasEndOfTrack) {
        return info.songLength;
    }
    return musicArea.size();
}

}  // namespace author
