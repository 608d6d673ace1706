#include "author/songs/midi_to_cmf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "asset_io/cmf_writer.h"
#include "common/file_reading.h"
#include "formats/block_layout.h"
#include "formats/music_driver_interface.h"
#include "fmdriver/cmf_events.h"

namespace author {

namespace {

// The timer's input clock (1,193,180 Hz) and the music driver's channels.
constexpr uint64_t kTimerInputHz = formats::driver::kTimerInputHz;
constexpr uint64_t kUsPerSecond = 1'000'000;
constexpr std::size_t kChannels = 16;
constexpr uint8_t kMidiDrumChannel = 9;           // MIDI channel 10
constexpr uint8_t kFirstDrumChannel = 11;         // CMF channels 12-16, in Drum order
constexpr uint8_t kRhythmModeMelodicChannels = 11;  // CMF channels 1-11
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
using cmf::kRhythmModeController;
// Writing stops past this size: a song that big is refused anyway.
constexpr std::size_t kMaxCmfBytesWhileWriting = 1'000'000;
// Longer songs could overflow the tick arithmetic; none fits a presentation.
constexpr uint64_t kMaxSongUs = 24ull * 3600 * kUsPerSecond;

// General MIDI drum notes 35 (acoustic bass drum) to 81 (open triangle).
using enum Drum;
constexpr std::array<Drum, kPercussionPatches> kDrumOfNote = {
    BassDrum, BassDrum,                        // 35 acoustic bass drum, 36 bass drum 1
    Snare, Snare, Snare, Snare,                // 37 side stick, 38 snare, 39 hand clap, 40 electric snare
    Tom, HiHat, Tom, HiHat, Tom, HiHat,        // 41 low floor tom, 42 closed hi-hat, 43 high floor tom,
                                               // 44 pedal hi-hat, 45 low tom, 46 open hi-hat
    Tom, Tom, Cymbal, Tom,                     // 47 low-mid tom, 48 hi-mid tom, 49 crash 1, 50 high tom
    Cymbal, Cymbal, Cymbal,                    // 51 ride 1, 52 Chinese cymbal, 53 ride bell
    HiHat, Cymbal, Tom, Cymbal, Snare, Cymbal,  // 54 tambourine, 55 splash, 56 cowbell, 57 crash 2,
                                               // 58 vibraslap, 59 ride 2
    Tom, Tom, Tom, Tom, Tom, Tom, Tom,         // 60-61 bongos, 62-64 congas, 65-66 timbales
    Tom, Tom,                                  // 67-68 agogos (pitched)
    HiHat, HiHat,                              // 69 cabasa, 70 maracas (shaken noise)
    Tom, Tom,                                  // 71-72 whistles (pitched)
    HiHat, HiHat,                              // 73-74 guiros (scraped noise)
    Snare,                                     // 75 claves (a dry click)
    Tom, Tom, Tom, Tom,                        // 76-77 wood blocks, 78-79 cuicas
    Cymbal, Cymbal,                            // 80-81 triangles (ringing metal)
};

std::size_t percussionIndex(uint8_t note) {
    const int clamped = std::clamp<int>(note, kFirstPercussionNote, kFirstPercussionNote + static_cast<int>(kPercussionPatches) - 1);
    return static_cast<std::size_t>(clamped - kFirstPercussionNote);
}

uint64_t divisorOf(uint16_t ticksPerSecond) { return kTimerInputHz / ticksPerSecond; }

// The tick nearest a time, at the driver's real rate.
uint64_t tickOf(uint64_t timeUs, uint64_t divisor) {
    const uint64_t unit = divisor * kUsPerSecond;
    return (timeUs * kTimerInputHz + unit / 2) / unit;
}

// How far the tick nearest a time falls from it, in microseconds.
uint64_t errorUs(uint64_t timeUs, uint64_t divisor) {
    const uint64_t tickTime = tickOf(timeUs, divisor) * divisor * kUsPerSecond;
    const uint64_t midiTime = timeUs * kTimerInputHz;
    const uint64_t distance = tickTime > midiTime ? tickTime - midiTime : midiTime - tickTime;
    return (distance + kTimerInputHz - 1) / kTimerInputHz;
}

uint64_t worstErrorUs(const MidiSong& song, uint16_t ticksPerSecond) {
    const uint64_t divisor = divisorOf(ticksPerSecond);
    uint64_t worst = errorUs(song.lengthUs, divisor);
    for (const MidiEvent& event : song.events) {
        worst = std::max(worst, errorUs(event.timeUs, divisor));
    }
    return worst;
}


struct CmfEvent {
    uint64_t tick = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    std::optional<uint8_t> data2;
};

// What an instrument record is made from: a melodic program, or a
// percussion patch for a two-operator or a one-operator drum.
enum class RecordKind : uint8_t { Melodic, TwoOperatorDrum, OneOperatorDrum };
using RecordKey = std::pair<RecordKind, std::size_t>;

OplRecord oneOperatorRecord(const OplRecord& patch) {
    OplRecord record = patch;
    for (std::size_t i = 0; i < 10; i += 2) {
        record[i] = patch[i + 1];
    }
    return record;
}

// Which CMF channel each melodic MIDI channel plays on.
std::array<uint8_t, kChannels> foldChannels(const std::array<std::size_t, kChannels>& noteCounts, bool rhythmMode,
                                            std::vector<std::string>& warnings) {
    std::array<uint8_t, kChannels> target{};
    for (uint8_t channel = 0; channel < kChannels; ++channel) {
        target[channel] = channel;
    }
    if (!rhythmMode) {
        return target;
    }
    std::array<std::size_t, kRhythmModeMelodicChannels> load{};
    std::array<bool, kRhythmModeMelodicChannels> taken{};
    for (uint8_t channel = 0; channel < kRhythmModeMelodicChannels; ++channel) {
        if (channel != kMidiDrumChannel && noteCounts[channel] != 0) {
            taken[channel] = true;
            load[channel] = noteCounts[channel];
        }
    }
    for (uint8_t channel = kRhythmModeMelodicChannels; channel < kChannels; ++channel) {
        if (noteCounts[channel] == 0) {
            continue;
        }
        const auto freeSlot = std::ranges::find(taken, false);
        uint8_t slot = 0;
        if (freeSlot != taken.end()) {
            slot = static_cast<uint8_t>(freeSlot - taken.begin());
            taken[slot] = true;
            warnings.push_back("MIDI channel " + std::to_string(channel + 1) + " plays on CMF channel " +
                               std::to_string(slot + 1) + " (rhythm mode keeps channels 12-16 for drums)");
        } else {
            slot = static_cast<uint8_t>(std::ranges::min_element(load) - load.begin());
            warnings.push_back("MIDI channel " + std::to_string(channel + 1) + " shares CMF channel " +
                               std::to_string(slot + 1) + " (rhythm mode leaves 11 melodic channels)");
        }
        load[slot] += noteCounts[channel];
        target[channel] = slot;
    }
    return target;
}

class Converter {
public:
    // The song is written up to `endUs`: events from then on are left out.
    Converter(const MidiSong& song, const OplBank& bank, uint16_t ticksPerSecond, uint64_t endUs,
              MidiConversion& conversion)
        : song_(song), bank_(bank), ticksPerSecond_(ticksPerSecond), divisor_(divisorOf(ticksPerSecond)),
          endUs_(endUs), conversion_(conversion) {}

    bool run(std::string& error) {
        std::array<std::size_t, kChannels> noteCounts{};
        for (const MidiEvent& event : song_.events) {
            if ((event.status & 0xF0) == kNoteOn && event.data2 != 0) {
                ++noteCounts[event.status & 0x0F];
            }
        }
        std::size_t totalNotes = 0;
        for (const std::size_t count : noteCounts) {
            totalNotes += count;
        }
        if (totalNotes == 0) {
            error = "the MIDI file has no notes to play";
            return false;
        }
        const bool rhythmMode = noteCounts[kMidiDrumChannel] != 0;
        channelTarget_ = foldChannels(noteCounts, rhythmMode, conversion_.warnings);
        if (rhythmMode) {
            events_.push_back({0, kController, kRhythmModeController, uint8_t{1}});
        }
        for (const MidiEvent& event : song_.events) {
            if (event.timeUs >= endUs_ && endUs_ < song_.lengthUs) {
                break;
            }
            const uint8_t channel = event.status & 0x0F;
            const uint64_t tick = tickOf(event.timeUs, divisor_);
            switch (event.status & 0xF0) {
            case kProgramChange: program_[channel] = event.data1; break;
            case kNoteOn:
            case kNoteOff: {
                const bool isOn = (event.status & 0xF0) == kNoteOn && event.data2 != 0;
                const bool ok = rhythmMode && channel == kMidiDrumChannel ? drum(tick, event.data1, isOn ? event.data2 : 0, error)
                                                                         : melodic(tick, channel, event.data1, isOn ? event.data2 : 0, error);
                if (!ok) {
                    return false;
                }
                break;
            }
            default: break;  // controllers, pitch bend and pressure: left out
            }
        }
        keyOffAllAt(tickOf(endUs_, divisor_));
        return write(error);
    }

private:
    bool recordFor(RecordKey key, uint8_t& index, std::string& error) {
        const auto found = records_.find(key);
        if (found != records_.end()) {
            index = found->second;
            return true;
        }
        if (records_.size() >= kMaxCmfInstruments) {
            error = "the song needs more than " + std::to_string(kMaxCmfInstruments) +
                    " instruments (programs and drum sounds), more than a CMF program change can select";
            return false;
        }
        index = static_cast<uint8_t>(records_.size());
        records_.emplace(key, index);
        switch (key.first) {
        case RecordKind::Melodic: recordBytes_.push_back(bank_.melodic[key.second].record); break;
        case RecordKind::TwoOperatorDrum: recordBytes_.push_back(bank_.percussion[key.second].record); break;
        case RecordKind::OneOperatorDrum: recordBytes_.push_back(oneOperatorRecord(bank_.percussion[key.second].record)); break;
        }
        return true;
    }

    // A program change first when the channel holds another record.
    bool select(uint64_t tick, uint8_t cmfChannel, RecordKey key, std::string& error) {
        uint8_t index = 0;
        if (!recordFor(key, index, error)) {
            return false;
        }
        if (channelRecord_[cmfChannel] != index) {
            channelRecord_[cmfChannel] = index;
            events_.push_back({tick, static_cast<uint8_t>(kProgramChange | cmfChannel), index, std::nullopt});
        }
        return true;
    }

    void noteEvent(uint64_t tick, uint8_t cmfChannel, uint8_t key, uint8_t velocity) {
        channelUsed_[cmfChannel] = true;
        events_.push_back({tick, static_cast<uint8_t>(kNoteOn | cmfChannel), key, velocity});
    }

    bool melodic(uint64_t tick, uint8_t channel, uint8_t note, uint8_t velocity, std::string& error) {
        const uint8_t cmfChannel = channelTarget_[channel];
        Sounding& sounding = sounding_[channel][note];
        if (sounding.active) {
            // A note struck again, or ended: its own key goes off.
            noteEvent(tick, sounding.cmfChannel, sounding.key, 0);
            sounding.active = false;
        }
        if (velocity == 0) {
            return true;
        }
        const uint8_t program = program_[channel];
        if (!select(tick, cmfChannel, {RecordKind::Melodic, program}, error)) {
            return false;
        }
        const uint8_t key = cmfKeyFor(bank_.melodic[program], note);
        noteEvent(tick, cmfChannel, key, velocity);
        sounding = {true, cmfChannel, key};
        return true;
    }

    bool drum(uint64_t tick, uint8_t note, uint8_t velocity, std::string& error) {
        const std::size_t patchIndex = percussionIndex(note);
        const Drum which = kDrumOfNote[patchIndex];
        const auto drumIndex = static_cast<uint8_t>(which);
        const auto cmfChannel = static_cast<uint8_t>(kFirstDrumChannel + drumIndex);
        const uint8_t key = cmfKeyFor(bank_.percussion[patchIndex], note);
        if (velocity == 0) {
            // Only the note the drum last struck silences it.
            if (drumNote_[drumIndex] == note + 1) {
                noteEvent(tick, cmfChannel, key, 0);
                drumNote_[drumIndex] = 0;
            }
            return true;
        }
        const RecordKind kind = which == BassDrum ? RecordKind::TwoOperatorDrum : RecordKind::OneOperatorDrum;
        if (!select(tick, cmfChannel, {kind, patchIndex}, error)) {
            return false;
        }
        noteEvent(tick, cmfChannel, key, velocity);
        drumNote_[drumIndex] = static_cast<uint16_t>(note + 1);
        return true;
    }

    // Where the song ends, nothing goes on sounding: a cut song's notes and
    // drums are keyed off (a whole song's notes have all ended by then).
    void keyOffAllAt(uint64_t tick) {
        for (std::array<Sounding, 128>& notes : sounding_) {
            for (Sounding& sounding : notes) {
                if (sounding.active) {
                    noteEvent(tick, sounding.cmfChannel, sounding.key, 0);
                    sounding.active = false;
                }
            }
        }
        for (std::size_t drum = 0; drum < drumNote_.size(); ++drum) {
            if (drumNote_[drum] != 0) {
                const auto note = static_cast<uint8_t>(drumNote_[drum] - 1);
                noteEvent(tick, static_cast<uint8_t>(kFirstDrumChannel + drum),
                          cmfKeyFor(bank_.percussion[percussionIndex(note)], note), 0);
                drumNote_[drum] = 0;
            }
        }
    }

    // Simultaneous events channel by channel, so each channel's share of a
    // tick needs one status byte; the tick starts with the channel whose
    // status runs on from the tick before, the others follow in channel
    // order (so at the start, with nothing running, the rhythm-mode switch on
    // channel 1 comes before the drums). Each channel's voices are the
    // driver's own, so only the order within a channel matters, and it is
    // kept.
    void groupEventsOfATickByChannel() {
        std::vector<CmfEvent> ordered;
        ordered.reserve(events_.size());
        uint8_t running = 0;
        for (std::size_t first = 0; first < events_.size();) {
            std::size_t last = first;
            while (last < events_.size() && events_[last].tick == events_[first].tick) {
                ++last;
            }
            std::vector<uint8_t> channels;
            for (std::size_t i = first; i < last; ++i) {
                const uint8_t channel = events_[i].status & 0x0F;
                if (std::ranges::find(channels, channel) == channels.end()) {
                    channels.push_back(channel);
                }
            }
            std::ranges::sort(channels);
            const auto continuing = std::ranges::find(channels, static_cast<uint8_t>(running & 0x0F));
            if (running != 0 && continuing != channels.end()) {
                std::rotate(channels.begin(), continuing, continuing + 1);
            }
            for (const uint8_t channel : channels) {
                for (std::size_t i = first; i < last; ++i) {
                    if ((events_[i].status & 0x0F) == channel) {
                        ordered.push_back(events_[i]);
                    }
                }
            }
            running = ordered.back().status;
            first = last;
        }
        events_ = std::move(ordered);
    }

    bool write(std::string& /*error*/) {
        asset_io::CmfWriter writer;
        writer.addString(asset_io::CmfString::Title, song_.title);
        writer.addString(asset_io::CmfString::Remarks, song_.copyright);
        for (const OplRecord& record : recordBytes_) {
            writer.addInstrument(record);
        }
        groupEventsOfATickByChannel();
        asset_io::CmfMusicWriter& music = writer.startMusic();
        for (const CmfEvent& event : events_) {
            music.event(event.tick, event.status, event.data1, event.data2);
            if (writer.size() > kMaxCmfBytesWhileWriting) {
                break;  // far too big already; the size check below says so
            }
        }
        music.endOfTrack(tickOf(endUs_, divisor_));
        const uint64_t tempo = song_.firstTempoUsPerQuarter;
        const asset_io::CmfTiming timing{
            .ticksPerQuarter = std::clamp<uint64_t>((uint64_t{ticksPerSecond_} * tempo + kUsPerSecond / 2) / kUsPerSecond, 1, 0xFFFF),
            .ticksPerSecond = ticksPerSecond_,
            .basicTempo = std::clamp<uint64_t>((60 * kUsPerSecond + tempo / 2) / tempo, 1, 0xFFFF),
        };
        conversion_.cmf = writer.finish(timing, channelUsed_);
        if (conversion_.cmf.size() > formats::kMusicAreaSize) {
            return true;  // the caller says how much too big, and where a cut would fit
        }
        conversion_.ticksPerSecond = ticksPerSecond_;
        conversion_.instrumentCount = recordBytes_.size();
        return true;
    }

    struct Sounding {
        bool active = false;
        uint8_t cmfChannel = 0;
        uint8_t key = 0;
    };

    const MidiSong& song_;
    const OplBank& bank_;
    uint16_t ticksPerSecond_ = 0;
    uint64_t divisor_ = 0;
    uint64_t endUs_ = 0;
    MidiConversion& conversion_;
    std::array<uint8_t, kChannels> channelTarget_{};
    std::array<uint8_t, kChannels> program_{};
    std::array<int, kChannels> channelRecord_ = makeNoRecords();
    std::array<bool, kChannels> channelUsed_{};
    std::array<std::array<Sounding, 128>, kChannels> sounding_{};
    std::array<uint16_t, 5> drumNote_{};  // the note each drum last struck, plus one; 0 for none
    std::map<RecordKey, uint8_t> records_;
    std::vector<OplRecord> recordBytes_;
    std::vector<CmfEvent> events_;

    static std::array<int, kChannels> makeNoRecords() {
        std::array<int, kChannels> records{};
        records.fill(-1);
        return records;
    }
};

// The last bar starting by `cutUs` (after the song's start), or `cutUs`
// itself when none does; the song's end when the cut is past it.
uint64_t cutPoint(const MidiSong& song, uint64_t cutUs) {
    if (cutUs >= song.lengthUs) {
        return song.lengthUs;
    }
    const auto after = std::ranges::upper_bound(song.barStartsUs, cutUs);
    if (after == song.barStartsUs.begin() || *(after - 1) == 0) {
        return cutUs;
    }
    return *(after - 1);
}

// Where a song ending before `endUs` may be cut: its bars after the start,
// or its whole seconds when it has no bars.
std::vector<uint64_t> cutPoints(const MidiSong& song, uint64_t endUs) {
    std::vector<uint64_t> points;
    if (!song.barStartsUs.empty()) {
        for (const uint64_t bar : song.barStartsUs) {
            if (bar > 0 && bar < endUs) {
                points.push_back(bar);
            }
        }
        return points;
    }
    for (uint64_t second = kUsPerSecond; second < endUs; second += kUsPerSecond) {
        points.push_back(second);
    }
    return points;
}

// Seconds to the millisecond, rounded up so that --cut-at of the text cuts
// at the same point.
std::string cutAtText(uint64_t timeUs) {
    const uint64_t ms = (timeUs + 999) / 1000;
    const std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    return std::to_string(ms / 1000) + "." + fraction;
}

std::string milliseconds(uint64_t us) {
    const std::string tenths = std::to_string(us % 1000 / 100);
    return std::to_string(us / 1000) + "." + tenths;
}

}  // namespace

Drum drumForNote(uint8_t note) { return kDrumOfNote[percussionIndex(note)]; }

double realClockRate(uint16_t ticksPerSecond) {
    return static_cast<double>(kTimerInputHz) / static_cast<double>(divisorOf(ticksPerSecond));
}

bool convertMidiToCmf(std::span<const uint8_t> midiBytes, const OplBank& bank, const MidiConversionOptions& options,
                      MidiConversion& conversion, std::string& error) {
    MidiSong song;
    if (!readMidiFile(midiBytes, song, error)) {
        return false;
    }
    if (song.lengthUs > kMaxSongUs) {
        error = "the MIDI file plays for " + std::to_string(song.lengthUs / kUsPerSecond / 3600) +
                " hours; at most 24 are converted";
        return false;
    }
    uint16_t rate = kCandidateClockRates[std::size(kCandidateClockRates) - 1];
    if (options.ticksPerSecond) {
        rate = *options.ticksPerSecond;
        if (rate < kMinClockRate || rate > kMaxClockRate) {
            error = "the clock rate must be " + std::to_string(kMinClockRate) + "-" + std::to_string(kMaxClockRate) +
                    " ticks a second, not " + std::to_string(rate);
            return false;
        }
    } else {
        for (const uint16_t candidate : kCandidateClockRates) {
            if (worstErrorUs(song, candidate) <= options.maxTimingErrorUs) {
                rate = candidate;
                break;
            }
        }
    }
    const auto convertUpTo = [&](uint64_t endUs, MidiConversion& result, std::string& why) {
        result = MidiConversion{};
        result.worstErrorUs = static_cast<uint32_t>(std::min<uint64_t>(worstErrorUs(song, rate), UINT32_MAX));
        result.lengthUs = endUs;
        Converter converter(song, bank, rate, endUs, result);
        return converter.run(why);
    };
    const uint64_t endUs = options.cutAtUs ? cutPoint(song, *options.cutAtUs) : song.lengthUs;
    if (!convertUpTo(endUs, conversion, error)) {
        conversion.cmf.clear();
        return false;
    }
    if (!options.ticksPerSecond && conversion.worstErrorUs > options.maxTimingErrorUs) {
        conversion.warnings.push_back("no clock rate keeps every event within " + milliseconds(options.maxTimingErrorUs) +
                                      " ms of its MIDI time; at " + std::to_string(rate) + " ticks a second the worst is " +
                                      milliseconds(conversion.worstErrorUs) + " ms");
    }
    if (conversion.cmf.size() <= formats::kMusicAreaSize) {
        return true;
    }
    const std::size_t size = conversion.cmf.size();
    const bool farOver = size > kMaxCmfBytesWhileWriting;
    error = "the converted song is " + (farOver ? "over " + std::to_string(kMaxCmfBytesWhileWriting) : std::to_string(size)) +
            " bytes, " + std::to_string(size - formats::kMusicAreaSize) + (farOver ? " or more" : "") +
            " bytes over the 30,000 a presentation's music area holds";
    // The longest cut that fits: songs grow with their length, so the last
    // fitting cut point is found by halving, and is checked by converting it.
    const std::vector<uint64_t> points = cutPoints(song, endUs);
    std::size_t fitting = 0;  // how many of the points fit, as far as known
    std::size_t low = 0, high = points.size();
    std::string ignored;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        MidiConversion trial;
        if (convertUpTo(points[middle], trial, ignored) && trial.cmf.size() <= formats::kMusicAreaSize) {
            fitting = middle + 1;
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (fitting > 0) {
        const uint64_t longestUs = points[fitting - 1];
        error += "; --cut-at " + cutAtText(longestUs) + " ends it at the longest length that fits (the " +
                 (song.barStartsUs.empty() ? "whole second" : "bar") + " starting at " + cutAtText(longestUs) +
                 " s of its " + cutAtText(endUs) + " s)";
    }
    conversion.cmf.clear();
    return false;
}

bool convertMidiFile(const std::string& path, const std::string& bankPath, const MidiConversionOptions& options,
                     MidiConversion& conversion, std::string& error) {
    OplBank bank = defaultOplBank();
    if (!bankPath.empty() && !readOplBank(bankPath, bank, error)) {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!common::readFileUpTo(path, kMostMidiFileBytes, "a MIDI file", bytes, error)) {
        return false;
    }
    if (!convertMidiToCmf(bytes, bank, options, conversion, error)) {
        error = "\"" + path + "\": " + error;
        return false;
    }
    return true;
}

bool isMidiPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return extension == ".mid" || extension == ".midi";
}

}  // namespace author
