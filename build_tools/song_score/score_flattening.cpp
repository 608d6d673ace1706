/*
 * Lays the sections of a form end to end as one list of notes with song-wide ticks, then sweeps
 * that list in time order and refuses what the driver could not play. flattenForm fills the score
 * and, beside it, a list of track indices that runs parallel to the notes; checkVoices needs both,
 * so it can only run second. The track index matters because a note does not record whether it is
 * a drum. Whichever step fails first writes the error.
 */
#include "build_tools/song_score/score_flattening.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "build_tools/song_score/score_syntax.h"

namespace build_tools {

namespace {

// "bar 3, beat 2" (and any ticks past the beat) for a tick of the song.
std::string describePosition(const Score& score_, uint32_t tick) {
    const uint32_t beatTicks = 4U * score_.ticksPerQuarter / score_.beatNote;
    const uint32_t inBar = tick % barTicks(score_);
    // Bars and beats count from 1. With bars of 480 ticks and beats of 120, tick 1120 is 160 ticks
    // into its bar and reads "bar 3, beat 2 and 40 ticks".
    std::string text =
        "bar " + std::to_string(tick / barTicks(score_) + 1) + ", beat " + std::to_string(inBar / beatTicks + 1);
    if (inBar % beatTicks != 0) {
        text += " and " + std::to_string(inBar % beatTicks) + " ticks";
    }
    return text;
}

// Appends notes in form order and sorts them at the end. When it returns false, the score may
// already hold some of the notes.
bool flattenForm(const WrittenScore& written, size_t lastLine, Score& score_, std::vector<size_t>& noteTracks_,
                 std::string& error_) {
    uint32_t sectionStart = 0;
    for (const FormEntry& entry : written.form) {
        const Section& section = written.sections[entry.section];
        // Added in 64 bits so that the sum cannot wrap before it is compared.
        if (uint64_t{sectionStart} + section.lengthTicks > kMaxSongTicks) {
            error_ = at(entry.line) + "the form makes the song far too long";
            return false;
        }
        for (const Part& part : section.parts) {
            const Track& track = written.tracks[part.track];
            for (const PartEvent& event : part.events) {
                // A chord becomes one note for each key. Rests have no event at all; they show
                // only as gaps between start ticks.
                for (const uint8_t writtenKey : event.keys) {
                    // A drum track keeps its written keys whatever the form entry's transposition.
                    const int key = writtenKey + (track.isDrum ? 0 : entry.transpose);
                    if (key < 0 || key > kMaxMidiValue) {
                        error_ = at(event.line) + keyName(writtenKey) + " transposed by " +
                                 std::to_string(entry.transpose) + " (line " + std::to_string(entry.line) +
                                 ") lies outside the MIDI keys";
                        return false;
                    }
                    ScoreNote note;
                    note.startTick = sectionStart + event.startTick;
                    // The gate shortens the note, not the time to the next one: 60 ticks at gate
                    // 80 sound for 48. The minimum of 1 keeps each end after its start; with equal
                    // ticks checkVoices would meet the off before the on.
                    note.endTick =
                        note.startTick + std::max<uint32_t>(1, event.durationTicks * track.gatePercent / 100);
                    note.channel = track.channel;
                    note.key = static_cast<uint8_t>(key);
                    note.velocity = event.velocity;
                    note.line = event.line;
                    score_.notes.push_back(note);
                    noteTracks_.push_back(part.track);
                }
            }
        }
        // Advances by the section's length rather than the last note's end, so closing rests and
        // gates keep their time.
        sectionStart += section.lengthTicks;
    }
    score_.lengthTicks = sectionStart;
    if (score_.notes.empty()) {
        error_ = at(lastLine) + "the song plays no notes";
        return false;
    }
    // Sort the notes and their tracks together.
    std::vector<size_t> order(score_.notes.size());
    // Indices are sorted instead of notes, so that one order can rearrange both parallel lists.
    for (size_t index = 0; index < order.size(); ++index) {
        order[index] = index;
    }
    const auto noteOrder = [&score_](size_t left, size_t right) {
        const ScoreNote& a = score_.notes[left];
        const ScoreNote& b = score_.notes[right];
        return std::tie(a.startTick, a.channel, a.key, a.endTick) < std::tie(b.startTick, b.channel, b.key, b.endTick);
    };
    std::ranges::stable_sort(order, noteOrder);
    std::vector<ScoreNote> notes;
    std::vector<size_t> noteTracks;
    for (const size_t index : order) {
        notes.push_back(score_.notes[index]);
        noteTracks.push_back(noteTracks_[index]);
    }
    score_.notes = std::move(notes);
    noteTracks_ = std::move(noteTracks);
    // Only tracks that play a note set a program. No two tracks share a channel, so nothing is
    // overwritten with a different value.
    for (size_t index = 0; index < score_.notes.size(); ++index) {
        const Track& track = written.tracks[noteTracks_[index]];
        score_.channelPrograms[track.channel] = track.program;
    }
    return true;
}

// Sweeps over the starts and ends of the notes, keeping the set of sounding keys and a count of
// melodic notes.
bool checkVoices(const WrittenScore& written, const Score& score_, const std::vector<size_t>& noteTracks_,
                 std::string& error_) {
    const size_t voices = score_.rhythmMode == RhythmMode::On ? kRhythmModeMelodicVoices : kMelodicVoices;
    // Each note's on and off, with offs first at one tick, as the music block
    // orders them.
    struct Edge {
        uint32_t tick = 0;
        bool isOn = false;
        size_t note = 0;
    };
    std::vector<Edge> edges;
    for (size_t index = 0; index < score_.notes.size(); ++index) {
        edges.push_back({score_.notes[index].startTick, true, index});
        edges.push_back({score_.notes[index].endTick, false, index});
    }
    // False sorts before true, so a note ending at tick 480 frees its key and voice for one
    // starting at 480.
    std::ranges::stable_sort(
        edges, [](const Edge& a, const Edge& b) { return std::tie(a.tick, a.isOn) < std::tie(b.tick, b.isOn); });
    size_t melodicNotes = 0;
    std::map<std::pair<uint8_t, uint8_t>, size_t> sounding;  // (channel, key) -> note
    for (const Edge& edge : edges) {
        const ScoreNote& note = score_.notes[edge.note];
        const bool isDrum = written.tracks[noteTracks_[edge.note]].isDrum;
        const std::pair<uint8_t, uint8_t> channelKey{note.channel, note.key};
        if (!edge.isOn) {
            // The matching on came earlier in the sweep and was accepted, so the key is present
            // and the count is above zero.
            sounding.erase(channelKey);
            melodicNotes -= isDrum ? 0 : 1;
            continue;
        }
        if (const auto other = sounding.find(channelKey); other != sounding.end()) {
            error_ = at(note.line) + keyName(note.key) + " on channel " + std::to_string(note.channel + 1) +
                     " starts at " + describePosition(score_, note.startTick) + " while the one from line " +
                     std::to_string(score_.notes[other->second].line) + " still sounds";
            return false;
        }
        sounding.emplace(channelKey, edge.note);
        // Drums are held to the repeated-key check above but take no melodic voice.
        if (isDrum) {
            continue;
        }
        if (++melodicNotes > voices) {
            error_ = at(note.line) + "this note makes " + std::to_string(melodicNotes) +
                     " melodic notes sound at once, at " + describePosition(score_, note.startTick) + "; " +
                     (score_.rhythmMode == RhythmMode::On ? "rhythm mode leaves " : "the driver has ") +
                     std::to_string(voices) + " voices";
            return false;
        }
    }
    return true;
}

}  // namespace

bool flattenScore(const WrittenScore& written, size_t lastLine, Score& score, std::string& error) {
    std::vector<size_t> noteTracks;  // The track of each of score.notes.
    return flattenForm(written, lastLine, score, noteTracks, error) && checkVoices(written, score, noteTracks, error);
}

}  // namespace build_tools
