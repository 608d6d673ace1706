/*
 * Turns the bytes of a Standard MIDI File into a `MidiSong` in two stages. First each track chunk
 * goes through its own `TrackReader`, which decodes it into events still timed in ticks, and these
 * are gathered in one list and sorted by tick. Then a single walk over that list converts ticks to
 * microseconds, with the current tempo and bar length as running state, so the order of the steps
 * inside the walk matters. The song is only written once parsing and the limit checks have
 * succeeded, so a refused file leaves the caller's `song` as it was.
 */
#include "author/songs/midi_file.h"

#include <algorithm>

namespace author {

namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kHeaderChunkBytes = 6;
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kEndOfTrack = 0x2F;
constexpr uint8_t kSetTempo = 0x51;
constexpr uint8_t kText = 0x01;
constexpr uint8_t kCopyright = 0x02;
constexpr uint8_t kTrackName = 0x03;
constexpr uint8_t kTimeSignature = 0x58;
constexpr std::size_t kMaxTextBytes = 255;
// With a three-byte tempo (below 2^24) the product stays below 2^62, which fits in 64 bits.
constexpr uint64_t kMaxTick = uint64_t{1} << 38;

// Does no bounds check of its own: the caller must know that `at + count` lies within `bytes`.
// More than four bytes would push the first ones out of the result. The bytes 01 E0 give 0x01E0,
// or 480.
uint32_t readBigEndian(std::span<const uint8_t> bytes, std::size_t at, std::size_t count) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

// One event of one track before the tracks are merged: its time still in
// MIDI ticks. Tempo changes are kept as events too, so the merged list
// carries the tempo map.
struct TrackEvent {
    uint64_t tick = 0;
    uint32_t order = 0;  // position in the merged input, for a stable order
    // At most one of `isTempo` and `isTimeSignature` is set; with neither, the event is a channel
    // message and `status` is valid.
    bool isTempo = false;
    uint32_t tempoUsPerQuarter = 0;
    uint8_t status = 0, data1 = 0, data2 = 0;
    // A time signature: data1 beats of a 2^-data2 note a bar.
    bool isTimeSignature = false;
};

// What a track says of the song in words.
struct TrackTexts {
    std::string title;  // its first track name or text
    std::string copyright;
};

// Text as the tool shows it: printable ASCII, others as '?', at most
// kMaxTextBytes, trimmed of spaces.
std::string printableText(std::span<const uint8_t> bytes) {
    std::string text;
    // The cap applies before trimming, so leading spaces count towards it. Each byte is judged
    // alone, so a two-byte UTF-8 letter becomes two question marks.
    for (const uint8_t byte : bytes.first(std::min(bytes.size(), kMaxTextBytes))) {
        text.push_back(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?');
    }
    const std::size_t first = text.find_first_not_of(' ');
    // Text of nothing but spaces comes back empty, which the callers treat as not found, so a
    // later text can still fill the field.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads one track chunk's body, which lies wholly inside `body`.
class TrackReader {
public:
    // Keeps only a view, so the file's bytes must outlive the reader. The track number is used in
    // messages alone and counts from 1.
    TrackReader(std::span<const uint8_t> body, std::size_t trackNumber)
        : body_(body), trackNumber_(trackNumber) {}

    // Stops at the end-of-track event or the end of the chunk, and `endTick` is then no earlier
    // than any event added. On failure `events` may hold part of the track.
    bool read(std::vector<TrackEvent>& events, uint64_t& endTick, TrackTexts& texts, std::string& error) {
        uint64_t tick = 0;
        // Zero means no running status; it cannot be mistaken for a real one, as status bytes have
        // the top bit set.
        uint8_t runningStatus = 0;
        while (position_ < body_.size()) {
            uint32_t delta = 0;
            if (!readVariableLength(delta, error)) {
                return false;
            }
            tick += delta;
            uint8_t first = 0;
            if (!readByte(first, error)) {
                return false;
            }
            uint8_t status = first;
            bool haveFirstData = false;
            // A clear top bit means the status byte was left out and this is already the first
            // data byte. After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and another note-on,
            // for note 62.
            if ((first & 0x80) == 0) {
                if (runningStatus == 0) {
                    error = where() + "a data byte with no status before it";
                    return false;
                }
                status = runningStatus;
                haveFirstData = true;
            }
            if (status == kMetaEvent) {
                runningStatus = 0;
                uint8_t type = 0;
                uint32_t length = 0;
                // Once `checkLength` passes, the payload can be indexed directly. The branches
                // below still test `length` before touching a byte, since a short payload may be
                // the last thing in the chunk.
                if (!readByte(type, error) || !readVariableLength(length, error) || !checkLength(length, error)) {
                    return false;
                }
                if (type == kEndOfTrack) {
                    endTick = tick;
                    return true;
                }
                if (type == kSetTempo && length == 3) {
                    const uint32_t tempo = readBigEndian(body_, position_, 3);
                    // A tempo of zero is dropped and the one before it stays in force: it would
                    // stop time, and the CMF converter divides by the first tempo.
                    if (tempo != 0) {
                        events.push_back({tick, 0, true, tempo, 0, 0, 0, false});
                    }
                } else if (type == kTimeSignature && length >= 2 && body_[position_] != 0 && body_[position_ + 1] <= 6) {
                    events.push_back({tick, 0, false, 0, 0, body_[position_], body_[position_ + 1], true});
                } else if ((type == kTrackName || type == kText) && texts.title.empty()) {
                    texts.title = printableText(body_.subspan(position_, length));
                } else if (type == kCopyright && texts.copyright.empty()) {
                    texts.copyright = printableText(body_.subspan(position_, length));
                }
                // Moves by the stated length whatever the branch above used, so unknown meta
                // events and surplus payload bytes are passed over.
                position_ += length;
            } else if (status == 0xF0 || status == 0xF7) {
                runningStatus = 0;
                uint32_t length = 0;
                if (!readVariableLength(length, error) || !checkLength(length, error)) {
                    return false;
                }
                position_ += length;
            } else if (status >= 0xF0) {
                error = where() + "system message 0x" + hex(status) + " cannot appear in a MIDI file";
                return false;
            } else {
                runningStatus = status;
                uint8_t data1 = first;
                if (!haveFirstData && !readByte(data1, error)) {
                    return false;
                }
                uint8_t data2 = 0;
                const uint8_t kind = status & 0xF0;
                // Program change (0xC0) and channel pressure (0xD0) carry one data byte; reading a
                // second would swallow the next delta time.
                if (kind != 0xC0 && kind != 0xD0 && !readByte(data2, error)) {
                    return false;
                }
                if ((data1 & 0x80) != 0 || (data2 & 0x80) != 0) {
                    error = where() + "a data byte above 127";
                    return false;
                }
                events.push_back({tick, 0, false, 0, status, data1, data2, false});
            }
            // Checked as the track is read, so that one huge track is stopped before its list
            // grows much past the limit.
            if (events.size() > kMaxMidiEvents) {
                error = "more than " + std::to_string(kMaxMidiEvents) + " events";
                return false;
            }
        }
        endTick = tick;  // no end of track: the chunk's end stands in
        return true;
    }

private:
    static std::string hex(uint8_t value) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        return std::string{kDigits[value >> 4], kDigits[value & 0x0F]};
    }
    // The byte offset is counted from the start of the track's body, not of the file.
    std::string where() const {
        return "track " + std::to_string(trackNumber_) + ", byte " + std::to_string(position_) + ": ";
    }
    std::string runsPast() const {
        return "track " + std::to_string(trackNumber_) + " runs past the end of its " +
               std::to_string(body_.size()) + "-byte chunk";
    }
    bool readByte(uint8_t& value, std::string& error) {
        if (position_ >= body_.size()) {
            error = runsPast();
            return false;
        }
        value = body_[position_++];
        return true;
    }
    // Seven bits a byte, high bits first, with the top bit set on all but the last: 83 60 gives 3
    // * 128 + 96 = 480. Four bytes make at most 28 bits, so the value cannot overflow.
    bool readVariableLength(uint32_t& value, std::string& error) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte = 0;
            if (!readByte(byte, error)) {
                return false;
            }
            value = (value << 7) | (byte & 0x7Fu);
            if ((byte & 0x80) == 0) {
                return true;
            }
        }
        error = where() + "a variable-length number longer than four bytes";
        return false;
    }
    bool checkLength(uint32_t length, std::string& error) const {
        // Compares with what is left instead of adding to `position_`, so a huge length cannot
        // wrap round. `position_` never passes the body's end, so the subtraction is sound too.
        if (length > body_.size() - position_) {
            error = runsPast();
            return false;
        }
        return true;
    }

    std::span<const uint8_t> body_;
    std::size_t trackNumber_ = 0;
    std::size_t position_ = 0;
};

}  // namespace

bool readMidiFile(std::span<const uint8_t> bytes, MidiSong& song, std::string& error) {
    if (bytes.empty()) {
        error = "the MIDI file is empty";
        return false;
    }
    if (bytes.size() < kChunkHeaderBytes + kHeaderChunkBytes || readBigEndian(bytes, 0, 4) != 0x4D546864) {
        error = "not a MIDI file: it does not start with an \"MThd\" header of 14 bytes";
        return false;
    }
    const uint32_t headerLength = readBigEndian(bytes, 4, 4);
    // A header longer than 6 bytes is accepted; its extra bytes are skipped when `position` is set
    // below.
    if (headerLength < kHeaderChunkBytes || headerLength > bytes.size() - kChunkHeaderBytes) {
        error = "the MIDI header chunk claims " + std::to_string(headerLength) + " bytes; it must hold 6 within the " +
                std::to_string(bytes.size()) + "-byte file";
        return false;
    }
    const uint16_t format = static_cast<uint16_t>(readBigEndian(bytes, 8, 2));
    const uint16_t trackCount = static_cast<uint16_t>(readBigEndian(bytes, 10, 2));
    const uint16_t division = static_cast<uint16_t>(readBigEndian(bytes, 12, 2));
    if (format > 1) {
        error = "MIDI format " + std::to_string(format) + " is not read (only formats 0 and 1)";
        return false;
    }
    if (trackCount == 0) {
        error = "the MIDI file has no tracks";
        return false;
    }
    if (format == 0 && trackCount != 1) {
        error = "a format 0 MIDI file has one track, not " + std::to_string(trackCount);
        return false;
    }
    if (trackCount > kMaxMidiTracks) {
        error = "the MIDI file claims " + std::to_string(trackCount) + " tracks; at most " +
                std::to_string(kMaxMidiTracks) + " are read";
        return false;
    }
    // Ticks per quarter note, or (top bit set) SMPTE frames a second and
    // ticks a frame.
    uint64_t ticksPerQuarter = 0;
    uint64_t ticksPerSecond = 0;
    if ((division & 0x8000) != 0) {
        // The high byte is the frame rate as a negative number. For 0xE728, 0xE7 is -25, so 25
        // frames of 40 ticks give 1000 ticks a second.
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const unsigned ticksPerFrame = division & 0xFF;
        if (framesPerSecond <= 0 || ticksPerFrame == 0) {
            error = "the MIDI header's SMPTE time division is zero";
            return false;
        }
        ticksPerSecond = static_cast<uint64_t>(framesPerSecond) * ticksPerFrame;
    } else if (division == 0) {
        error = "the MIDI header gives 0 ticks per quarter note";
        return false;
    } else {
        ticksPerQuarter = division;
    }

    std::vector<TrackEvent> merged;
    TrackTexts texts;
    uint64_t endTick = 0;
    std::size_t position = kChunkHeaderBytes + headerLength;
    std::size_t tracksRead = 0;
    while (tracksRead < trackCount) {
        // `position` stays within the file, because each length is checked before it is added, so
        // this subtraction cannot wrap.
        if (bytes.size() - position < kChunkHeaderBytes) {
            error = "the MIDI file is truncated: it ends after " + std::to_string(tracksRead) + " of its " +
                    std::to_string(trackCount) + " tracks";
            return false;
        }
        const uint32_t type = readBigEndian(bytes, position, 4);
        const uint32_t length = readBigEndian(bytes, position + 4, 4);
        position += kChunkHeaderBytes;
        if (length > bytes.size() - position) {
            error = "the MIDI file is truncated: a chunk at byte " + std::to_string(position - kChunkHeaderBytes) +
                    " claims " + std::to_string(length) + " bytes but " + std::to_string(bytes.size() - position) +
                    " remain";
            return false;
        }
        if (type == 0x4D54726B) {  // "MTrk"; other chunk types are skipped
            ++tracksRead;
            std::vector<TrackEvent> events;
            uint64_t trackEnd = 0;
            TrackReader reader(bytes.subspan(position, length), tracksRead);
            TrackTexts trackTexts;
            if (!reader.read(events, trackEnd, trackTexts, error)) {
                return false;
            }
            // The first track with a non-empty text wins, in file order.
            if (texts.title.empty()) {
                texts.title = trackTexts.title;
            }
            if (texts.copyright.empty()) {
                texts.copyright = trackTexts.copyright;
            }
            endTick = std::max(endTick, trackEnd);
            merged.insert(merged.end(), events.begin(), events.end());
            // The reader limits each track alone; this limits their sum.
            if (merged.size() > kMaxMidiEvents) {
                error = "the MIDI file has more than " + std::to_string(kMaxMidiEvents) + " events";
                return false;
            }
        }
        position += length;
    }
    // Ticks this far out would overflow the time arithmetic below (a tick
    // times a tempo of up to 2^24 microseconds a quarter).
    if (endTick > kMaxTick || (!merged.empty() && std::ranges::max(merged, {}, &TrackEvent::tick).tick > kMaxTick)) {
        error = "the MIDI file's events run too far out (past tick " + std::to_string(kMaxTick) + ")";
        return false;
    }
    for (std::size_t i = 0; i < merged.size(); ++i) {
        merged[i].order = static_cast<uint32_t>(i);
    }
    // Events on the same tick must keep their order, so that a program change still comes before
    // the note it is meant for.
    std::ranges::stable_sort(merged, [](const TrackEvent& a, const TrackEvent& b) { return a.tick < b.tick; });

    // The tempo map: time accumulates in microseconds times ticks per
    // quarter, exactly, so no rounding builds up over a long song.
    song = MidiSong{};
    song.format = format;
    song.trackCount = trackCount;
    uint32_t tempo = 500'000;
    bool firstTempoSeen = false;
    // Each stretch of one tempo starts at a tick and a time in microseconds;
    // the time within it is computed from its start, so rounding never
    // builds up past one microsecond a tempo change.
    uint64_t segmentTick = 0;
    uint64_t segmentUs = 0;
    const auto microseconds = [&](uint64_t tick) -> uint64_t {
        // Whole seconds are split off first, which keeps the multiplication small. Tempo plays no
        // part in SMPTE time.
        if (ticksPerSecond != 0) {
            return tick / ticksPerSecond * 1'000'000u + tick % ticksPerSecond * 1'000'000u / ticksPerSecond;
        }
        // At 480 ticks a quarter and a tempo of 500,000, 240 ticks into the segment add 250,000
        // microseconds. `tick` must not lie before `segmentTick`, or the unsigned subtraction
        // wraps.
        return segmentUs + (tick - segmentTick) * tempo / ticksPerQuarter;
    };
    // Bars: each starts a whole bar of its time signature after the one
    // before, and a new signature starts a bar where it stands.
    uint64_t barTicks = ticksPerQuarter * 4;
    uint64_t nextBarTick = 0;
    // Times bars with the tempo in force at the call, so it has to run before a tempo change is
    // applied.
    const auto barsUpTo = [&](uint64_t tick) {
        while (ticksPerQuarter != 0 && nextBarTick <= tick && song.barStartsUs.size() < kMaxMidiBars) {
            song.barStartsUs.push_back(microseconds(nextBarTick));
            nextBarTick += barTicks;
        }
    };
    for (const TrackEvent& event : merged) {
        if (event.isTimeSignature) {
            if (ticksPerQuarter != 0) {
                if (event.tick > 0) {
                    barsUpTo(event.tick - 1);
                }
                nextBarTick = event.tick;
                // The product is formed before the shift: 6/8 at 480 ticks a quarter gives 480 * 4
                // * 6 >> 3 = 1440. The minimum of 1 keeps `barsUpTo` moving forward when a tiny
                // division shifts down to 0.
                barTicks = std::max<uint64_t>(1, ticksPerQuarter * 4 * event.data1 >> event.data2);
            }
            continue;
        }
        barsUpTo(event.tick);
        if (event.isTempo) {
            if (ticksPerSecond == 0) {
                // The change's time is worked out with the old tempo and old segment start, so
                // this must come before both are replaced.
                segmentUs = microseconds(event.tick);
                segmentTick = event.tick;
            }
            tempo = event.tempoUsPerQuarter;
            // Only a tempo at tick 0 counts as the song's first; if the first one comes later, the
            // song opens at the default, which stays recorded.
            if (!firstTempoSeen && event.tick == 0) {
                song.firstTempoUsPerQuarter = tempo;
            }
            firstTempoSeen = true;
            continue;
        }
        song.events.push_back({microseconds(event.tick), event.status, event.data1, event.data2});
    }
    const uint64_t lastTick = std::max(endTick, merged.empty() ? uint64_t{0} : merged.back().tick);
    // Adds the bars after the last event, up to the latest end of track.
    barsUpTo(lastTick);
    song.lengthUs = std::max(microseconds(std::max(endTick, segmentTick)),
                             song.events.empty() ? uint64_t{0} : song.events.back().timeUs);
    song.title = texts.title;
    song.copyright = texts.copyright;
    return true;
}

}  // namespace author
