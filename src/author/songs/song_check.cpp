/*
 * Parses a CMF song's header, follows its events to their end and measures what playing it asks of
 * the driver. readSongInfo is the base of the other public functions: readHeader validates the
 * offsets, then walkEvents runs from the music offset through a MusicReader that stops at the
 * input's end. checkSongForBlock and songExtent judge the resulting SongInfo, while
 * measureDriverLoad goes on to play the song through a CmfSequencer and drops its OPL writes.
 * Events that never end do not make readSongInfo fail, so its callers test hasEndOfTrack
 * themselves.
 */
#include "author/songs/song_check.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "formats/block_layout.h"
#include "fmdriver/cmf_events.h"
#include "fmdriver/cmf_sequencer.h"
#include "formats/cmf_header.h"
#include "formats/music_driver_interface.h"

namespace author {

namespace {

// The CMF header's layout.
using namespace formats::cmf;

using cmf::kRhythmModeController;
using cmf::kTransposeDownController;
using cmf::kTransposeUpController;

// Little-endian: bytes 0x2C 0x01 read as 0x012C, which is 300. There is no bounds check, so the
// caller must know that at + 1 lies inside the input.
uint16_t readWord(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The high byte is the major number and the low byte the minor, so 0x0101 becomes "1.1 (0x0101)".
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
    // Offset 0 means that the song has no such string; followed, it would return the file's own
    // signature as text.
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

// The music block for the event reader the driver uses: a byte past the
// end of the input is not there.
class MusicReader {
public:
    // `position` must not exceed the input's size, or the subtraction in the skip callback would
    // wrap round. readHeader keeps this by refusing a music offset at or past the end.
    MusicReader(std::span<const uint8_t> bytes, std::size_t position) : bytes_(bytes), position_(position) {}

    std::size_t position() const { return position_; }

    // The source holds a pointer to this reader, so the reader must outlive it and stay where it
    // is. Reads through the source move position_, which is how walkEvents learns where each event
    // ended.
    cmf::ByteSource source() {
        cmf::ByteSource source;
        source.context = this;
        source.readByte = [](void* context, uint8_t& value) {
            auto& reader = *static_cast<MusicReader*>(context);
            if (reader.position_ >= reader.bytes_.size()) {
                return false;
            }
            value = reader.bytes_[reader.position_++];
            return true;
        };
        source.skip = [](void* context, uint32_t count) {
            auto& reader = *static_cast<MusicReader*>(context);
            // Comparing with the bytes left, instead of adding first, keeps a huge count from
            // overflowing the position. A skip that fails moves to the end, so every read after it
            // fails too.
            if (count > reader.bytes_.size() - reader.position_) {
                reader.position_ = reader.bytes_.size();
                return false;
            }
            reader.position_ += count;
            return true;
        };
        return source;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Positions count from the start of the input, not from the music block, so endPosition serves
// directly as the song's length in bytes.
struct EventWalk {
    bool endFound = false;
    std::size_t endPosition = 0;   // just past the ending event, when found
    std::size_t lastWholeEvent = 0;  // just past the last event read in full
    uint64_t ticks = 0;
    std::size_t noteCount = 0;
    bool usesRhythmMode = false;
    bool transposes = false;
};

// Delta, event, delta, event, ... from the music block to the end of track,
// the stop event, or the end of the input, read as the driver reads them.
// Every turn reads at least one byte, so the walk ends on any input.
EventWalk walkEvents(std::span<const uint8_t> bytes, std::size_t musicOffset) {
    EventWalk walk;
    walk.lastWholeEvent = musicOffset;
    MusicReader reader(bytes, musicOffset);
    cmf::ByteSource source = reader.source();
    // Kept outside the loop because an event may leave out its status byte and reuse the one
    // before it.
    uint8_t runningStatus = 0;
    for (;;) {
        uint32_t delta = 0;
        cmf::Event event;
        // The input can run out inside a delta or inside an event. Either way endFound stays
        // false, lastWholeEvent still marks the event before, and the broken event's delta is not
        // added.
        if (!cmf::readDelta(source, delta) || !cmf::readEvent(source, runningStatus, event)) {
            return walk;
        }
        // Added before the switch, so the wait before the ending event counts towards the song's
        // length too.
        walk.ticks += delta;
        walk.lastWholeEvent = reader.position();
        switch (event.kind) {
        case cmf::EventKind::NoteOn: ++walk.noteCount; break;
        case cmf::EventKind::ControlChange:
            // Once set, this stays set even if a later event turns rhythm mode off; a value of 0
            // alone does not set it.
            walk.usesRhythmMode = walk.usesRhythmMode || (event.key == kRhythmModeController && event.value != 0);
            // Unlike rhythm mode, the controller's value is not looked at: a transpose by 0 counts
            // as well.
            walk.transposes = walk.transposes || event.key == kTransposeUpController ||
                              event.key == kTransposeDownController;
            break;
        case cmf::EventKind::SongEnds:
            walk.endFound = true;
            walk.endPosition = reader.position();
            return walk;
        default: break;
        }
    }
}

// Each check makes the reads after it possible: the signature, the version word, the header size
// for that version, then the offsets. `info` is filled along the way and is left half written on
// failure, so readSongInfo passes in a SongInfo of its own.
bool readHeader(std::span<const uint8_t> bytes, SongInfo& info, std::string& error) {
    const std::size_t size = bytes.size();
    if (size == 0) {
        error = "not a CMF file: it is empty";
        return false;
    }
    // The size is tested first because std::equal would otherwise read past the end of a shorter
    // input.
    if (size < formats::cmf::kSignatureSize ||
        !std::equal(std::begin(formats::cmf::kSignature), std::end(formats::cmf::kSignature), bytes.begin())) {
        error = "not a CMF file: no \"CTMF\" signature";
        return false;
    }
    // The version word decides how long the header is, and here it cannot be read yet, so the
    // message gives both sizes.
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
    // The player hands the driver the whole word at 36 as the count, in
    // version 1.0 too, whose header keeps the count in byte 36 alone: the
    // driver loads as many records as that word says.
    info.instrumentCount = static_cast<uint16_t>(bytes[kInstrumentCountAt] |
                                                 (size > kInstrumentCountAt + 1 ? bytes[kInstrumentCountAt + 1] << 8 : 0));
    // A version 1.0 header ends before this field, and the bytes there would belong to something
    // else.
    info.basicTempo = info.version == kVersion10 ? 0 : readWord(bytes, kBasicTempoAt);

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
        // readString would return empty text for an offset past the end, so without this check a
        // bad offset would look like a missing string.
        if (string.offset != 0 && string.offset >= size) {
            error = pastTheEnd(string.name, string.offset, size);
            return false;
        }
    }
    // Computed in std::size_t because 16 bits would wrap: 4096 records of 16 bytes make 65,536,
    // which would come out as 0 and pass the check below.
    const std::size_t instrumentEnd =
        std::size_t{info.instrumentOffset} + std::size_t{info.instrumentCount} * kInstrumentRecordSize;
    if (instrumentEnd > size) {
        error = "the instrument count " + std::to_string(info.instrumentCount) +
                (info.version == kVersion10 && bytes[kInstrumentCountAt + 1] != 0
                     ? " (bytes 36-37 as the driver is given them; version 1.0 counts byte 36 alone)"
                     : "") +
                " does not fit: " +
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
    read.transposes = walk.transposes;
    read.lastWholeEvent = walk.lastWholeEvent;
    // 960 ticks at 96 a second make 10.0 seconds. The test for 0 avoids a division by zero.
    read.lengthSeconds =
        read.ticksPerSecond == 0 ? 0.0 : static_cast<double>(walk.ticks) / static_cast<double>(read.ticksPerSecond);
    // The caller's `info` is assigned only here, after the last step that can fail.
    info = std::move(read);
    return true;
}

// The header is read before the size is compared, so a file that is both unreadable and too big
// gets the header's message.
bool checkSongForBlock(std::span<const uint8_t> bytes, std::string& error) {
    SongInfo info;
    if (!readSongInfo(bytes, info, error)) {
        return false;
    }
    // The whole file is measured, including any bytes after the end of track, not just
    // info.songLength.
    if (bytes.size() > formats::kMusicAreaSize) {
        error = "the song is " + std::to_string(bytes.size()) + " bytes; the music area holds " +
                std::to_string(formats::kMusicAreaSize);
        return false;
    }
    // Played, it would run on into whatever follows it in the music area.
    if (!info.hasEndOfTrack) {
        error = "the song's events run past the end of the " + std::to_string(bytes.size()) +
                "-byte file with no end of track (FF 2F 00): the last whole event ends at byte " +
                std::to_string(info.lastWholeEvent) + " (is the file cut short?)";
        return false;
    }
    return true;
}

// Runs the song to its end with no sound and no waiting, then returns the counters the sequencer
// kept. The reason for a refusal is dropped; the caller sees zeros.
DriverLoad measureDriverLoad(std::span<const uint8_t> bytes) {
    DriverLoad load;
    SongInfo info;
    std::string error;
    // 0x10000 is the size of the segment below, and a longer input would overrun the copy. A song
    // without an end is turned away because the sequencer would read on into the bytes after it.
    if (!readSongInfo(bytes, info, error) || !info.hasEndOfTrack || bytes.size() > 0x10000) {
        return load;
    }
    // The song in a segment of its own, as the player hands it over.
    struct Counting {
        // Zero-filled, so an address past the song's last byte reads as 0.
        std::vector<uint8_t> segment = std::vector<uint8_t>(0x10000, 0);
    } memory;
    std::copy(bytes.begin(), bytes.end(), memory.segment.begin());
    cmf::SequencerPorts ports;
    ports.context = &memory;
    ports.readByte = [](void* context, cmf::SongAddress address) {
        return static_cast<Counting*>(context)->segment[address.offset];
    };
    // The sequencer still needs somewhere to write, but the figures come from its own counters, so
    // the values are dropped.
    ports.writeOpl = [](void*, uint8_t, uint8_t) {};
    cmf::CmfSequencer sequencer(ports);
    sequencer.reset();
    // The table and the clock period go in after reset() and before play(). The 0 is a nominal
    // segment: readByte looks only at the offset, which is the position in the file.
    sequencer.setInstrumentTable({0, info.instrumentOffset}, info.instrumentCount);
    // A rate of 0 would divide by zero; the sequencer then keeps the clock period it has after
    // reset().
    if (info.ticksPerSecond != 0) {
        sequencer.setClockPeriod(static_cast<uint16_t>(formats::driver::kTimerInputHz / info.ticksPerSecond));
    }
    sequencer.play({0, info.musicOffset});
    // Every tick plays at least one event, and the song has an end.
    for (uint32_t ticks = 0; sequencer.playing() && ticks < 10'000'000; ++ticks) {
        sequencer.passIdleTicks();
        sequencer.tick();
    }
    // If the loop stopped at its limit of 10,000,000 turns, these figures cover only the part
    // played until then.
    load.busiestTickWrites = sequencer.busiestTickWrites();
    load.ticksHeldBackByWrites = sequencer.ticksCutByWrites();
    load.ticksHeldBackByEvents = sequencer.ticksCutByEvents();
    return load;
}

// The header's offsets are checked against the whole area here, not against the song's own size.
// When no end is found, returning the full size means that no part of the song is left out.
std::size_t songExtent(std::span<const uint8_t> musicArea) {
    SongInfo info;
    std::string error;
    if (readSongInfo(musicArea, info, error) && info.hasEndOfTrack) {
        return info.songLength;
    }
    return musicArea.size();
}

}  // namespace author
