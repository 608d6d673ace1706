// The song score: what the parser refuses (and on which line, the checks of
// the flattened form among it), and what it accepts and the notes it makes
// of it.

#include "build_tools/song_score/score_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "build_tools/song_score/score_cmf.h"
#include "support/source_lines.h"

namespace {

using testing_support::join;
using testing_support::line;

// A valid score, one string per line:
//   lines 1-6    the header
//   lines 7-11   instruments lead (two operators) and hat (one)
//   lines 12-14  tracks melody and chords (lead) and hat (the hi-hat)
//   lines 15-18  section a: one bar of each track
//   line 19      the form
std::vector<std::string> validLines() {
    // Every test starts from this score, and some change it by line number, so a line added here
    // shifts the constants below and the line numbers in the expected messages. Each part fills
    // one 4/4 bar of 192 ticks: four quarters of 48, one whole-note chord, and eight hat steps of
    // 24. One melody note and a three-note chord sound together, which stays under the six voices
    // of rhythm mode, so a spoiled copy fails for its own mistake alone.
    return {
        "title Test",
        "composer textshow",
        "tempo 120",
        "ticks-per-quarter 48",
        "meter 4/4",
        "rhythm on",
        "instrument lead feedback=2 connection=fm",
        "  modulator mult=2 ksl=0 level=27 attack=15 decay=3 sustain=3 release=5 wave=sine",
        "  carrier mult=1 ksl=0 level=2 attack=15 decay=2 sustain=1 release=5 wave=sine sustaining",
        "instrument hat feedback=0 connection=fm",
        "  operator mult=1 ksl=0 level=6 attack=15 decay=8 sustain=15 release=8 wave=sine",
        "track melody channel=1 instrument=lead velocity=100",
        "track chords channel=2 instrument=lead velocity=80",
        "track hat channel=hi-hat instrument=hat velocity=70 key=C4",
        "section a",
        "  melody: | C4 q D4 E4 F4 |",
        "  chords: | [C3 E3 G3] w |",
        "  hat: | e x.x.x.x. |",
        "form a",
    };
}

// These numbers count from 1, as the parser's messages do. Code that uses one as a vector index
// takes 1 off first: erasing at kTempoLine - 1 removes index 2, the third string.
constexpr size_t kTempoLine = 3;
// The meter line is reached from here as kRhythmLine - 1, so those two header lines must stay next
// to each other.
constexpr size_t kRhythmLine = 6;
constexpr size_t kCarrierLine = 9;
constexpr size_t kChordsTrackLine = 13;
// As the last line before the sections, this is also a count: resizing the lines to 14 keeps the
// header, instruments and tracks and drops the section and the form.
constexpr size_t kHatTrackLine = 14;
constexpr size_t kMelodyLine = 16;
constexpr size_t kChordsLine = 17;
constexpr size_t kHatLine = 18;
constexpr size_t kFormLine = 19;

// One mistake and the message it must cause. The spoil function gets the lines by reference, so it
// can replace a line and also insert or erase one, which moves the numbers of the lines after it.
// The expected error is only searched for within the message, so it need not hold the whole text.
struct RefusedCase {
    std::string_view name;
    std::function<void(std::vector<std::string>&)> spoil;
    std::string_view expectedError;
};

TEST(SongScore, RefusesMistakesNamingTheirLine) {
    // Some expected numbers can be worked out from the valid score. Tempo 100 times 48 ticks is
    // 4800, not the 5760 that 120 times 48 gives. Three quarters in a bar make 144 ticks, not 192.
    // C4 is key 60, so a transposition by 127 gives 187, past the top MIDI key of 127, and the
    // message names both the note's line and the form's.
    const RefusedCase kCases[] = {
        {"an unknown instrument",
         [](auto& lines) { line(lines, kChordsTrackLine) = "track chords channel=2 instrument=flute velocity=80"; },
         "line 13: unknown instrument 'flute'"},
        {"a note letter past G", [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 q D4 H4 F4 |"; },
         "line 16: bad note 'H4'"},
        {"a two-digit octave", [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 q D4 C10 F4 |"; },
         "line 16: bad note 'C10'"},
        {"a sharp with no octave", [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 q D4 E# F4 |"; },
         "line 16: bad note 'E#'"},
        {"a note above the MIDI keys", [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 q D4 G#9 F4 |"; },
         "line 16: note 'G#9' lies outside the MIDI keys"},
        {"a doubled duration letter", [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 qq D4 E4 F4 |"; },
         "line 16: bad duration 'qq'"},
        {"a lower-case note read as a duration",
         [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 q D4 e5 F4 |"; }, "line 16: bad duration 'e5'"},
        {"a duration no whole number of ticks",
         [](auto& lines) {
             // Changing the ticks per quarter alone would break the clock rule first. 144 times 40
             // is again 5760, so the header passes and the duration is what gets refused.
             line(lines, kTempoLine) = "tempo 144";
             line(lines, kTempoLine + 1) = "ticks-per-quarter 40";
             line(lines, kMelodyLine) = "  melody: | C4 t3 D4 E4 r e r q. r h |";
         },
         "line 16: duration 't3' is not a whole number of ticks at 40 ticks per quarter"},
        {"a note with no duration before it",
         [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 D4 E4 F4 |"; },
         "line 16: this note has no duration"},
        {"no tempo line", [](auto& lines) { lines.erase(lines.begin() + (kTempoLine - 1)); },
         "line 6: the header has no 'tempo' line"},
        {"no composer line", [](auto& lines) { lines.erase(lines.begin() + 1); },
         "line 6: the header has no 'composer' line"},
        {"no rhythm line", [](auto& lines) { lines.erase(lines.begin() + (kRhythmLine - 1)); },
         "line 6: the header has no 'rhythm' line"},
        {"a header field after the header", [](auto& lines) { lines.insert(lines.begin() + 7, "remarks late"); },
         "line 8: 'remarks' belongs to the header"},
        {"a meter whose beat is no note", [](auto& lines) { line(lines, kRhythmLine - 1) = "meter 4/3"; },
         "line 5: meter '4/3' is not beats/note"},
        {"a tempo the clock cannot keep", [](auto& lines) { line(lines, kTempoLine) = "tempo 100"; },
         "line 4: tempo 100 at 48 ticks per quarter does not fit the driver's clock of 96 "
         "ticks a second: tempo times ticks-per-quarter must be 5760"},
        {"seven melodic notes at once in rhythm mode",
         [](auto& lines) { line(lines, kChordsLine) = "  chords: | [C3 E3 G3 B3 D4 F4] w |"; },
         "line 17: this note makes 7 melodic notes sound at once, at bar 1, beat 1; rhythm mode "
         "leaves 6 voices"},
        {"seven melodic notes once a long chord is joined",
         [](auto& lines) {
             // The first half of the bar holds three melody notes over three chord notes, exactly
             // the six voices allowed. At tick 96, which is beat 3, four over three make seven.
             // The chord stands on a later line than the melody, so the count has to cover all
             // parts joined together, and the error names the note that starts last.
             line(lines, kMelodyLine) = "  melody: | [C5 E5 G5] h [C5 E5 G5 B5] h |";
             line(lines, kChordsLine) = "  chords: | [C3 E3 G3] w |";
         },
         "line 16: this note makes 7 melodic notes sound at once, at bar 1, beat 3; rhythm mode "
         "leaves 6 voices"},
        {"ten melodic notes at once without rhythm mode",
         [](auto& lines) {
             // With rhythm mode off the limit becomes nine voices, and the hat takes a voice like
             // any other track.
             line(lines, kRhythmLine) = "rhythm off";
             // The name hi-hat is itself refused without rhythm mode, as a later case checks, so
             // the track asks for its channel by number.
             line(lines, kHatTrackLine) = "track hat channel=16 instrument=hat velocity=70 key=C4";
             // Eight chord notes and the melody's C4 reach nine, exactly the limit, so this line
             // alone is still accepted.
             line(lines, kChordsLine) = "  chords: | [C3 D3 E3 F3 G3 A3 B3 C4] w |";
             line(lines, kHatLine) = "  hat: | w x |";
         },
         "line 18: this note makes 10 melodic notes sound at once, at bar 1, beat 1; the driver "
         "has 9 voices"},
        {"a drum channel name without rhythm mode", [](auto& lines) { line(lines, kRhythmLine) = "rhythm off"; },
         "line 14: channel=hi-hat needs rhythm mode on"},
        {"a short bar", [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 q D4 E4 | F4 w |"; },
         "line 16: this bar of track 'melody' lasts 144 ticks; a bar of 4/4 is 192"},
        {"parts of different lengths",
         [](auto& lines) { line(lines, kChordsLine) = "  chords: | [C3 E3 G3] w | r w |"; },
         "line 17: the part of track 'chords' in section 'a' lasts 2 bars; the part of track "
         "'melody' (line 16) lasts 1 bar"},
        {"a tie to another note", [](auto& lines) { line(lines, kMelodyLine) = "  melody: | C4 q~ D4 E4 F4 |"; },
         "line 16: the tie from line 16 must lead to the same notes"},
        {"a repeat that never ends", [](auto& lines) { line(lines, kMelodyLine) = "  melody: |: C4 q D4 E4 F4 |"; },
         "line 16: this '|:' of track 'melody' has no ':|'"},
        {"a chord on a drum", [](auto& lines) { line(lines, kHatLine) = "  hat: | [C4 D4] w |"; },
         "line 18: a drum plays one note at a time, not a chord"},
        {"a chord holding a note twice", [](auto& lines) { line(lines, kChordsLine) = "  chords: | [C3 E3 C3] w |"; },
         "line 17: a chord holds C3 twice"},
        {"hits on a track with no key",
         [](auto& lines) { line(lines, kHatTrackLine) = "track hat channel=hi-hat instrument=hat velocity=70"; },
         "line 18: track 'hat' has no key= for its x hits"},
        {"an instrument without its carrier", [](auto& lines) { lines.erase(lines.begin() + (kCarrierLine - 1)); },
         "line 9: instrument 'lead' (line 7) needs a carrier line after its modulator line"},
        {"an operator without its level",
         [](auto& lines) {
             // The same modulator line as in the valid score, with only its level left out.
             line(lines, 8) = "  modulator mult=2 ksl=0 attack=15 decay=3 sustain=3 release=5 wave=sine";
         },
         "line 8: the modulator has no level="},
        {"a key scale level the chip lacks",
         [](auto& lines) {
             // Only ksl differs from the valid line. The value is a plausible whole number, so the
             // check has to be against the list of allowed values and not against a range.
             line(lines, 11) = "  operator mult=1 ksl=2 level=6 attack=15 decay=8 sustain=15 release=8 wave=sine";
         },
         "line 11: ksl=2 is not 0, 1.5, 3 or 6"},
        {"two tracks on one channel",
         [](auto& lines) { line(lines, kChordsTrackLine) = "track chords channel=1 instrument=lead velocity=80"; },
         "line 13: channel 1 already belongs to track 'melody' (line 12)"},
        {"a part of an unknown track", [](auto& lines) { line(lines, kHatLine) = "  hats: | e x.x.x.x. |"; },
         "line 18: unknown track 'hats'"},
        {"an unknown section in the form", [](auto& lines) { line(lines, kFormLine) = "form a b"; },
         "line 19: unknown section 'b'"},
        {"no form", [](auto& lines) { lines.pop_back(); }, "line 18: the score has no form line"},
        {"a transposition past the MIDI keys", [](auto& lines) { line(lines, kFormLine) = "form a(+127)"; },
         "line 16: C4 transposed by 127 (line 19) lies outside the MIDI keys"},
    };
    // The checks below are EXPECTs, so one case that goes wrong does not hide the results of those
    // after it. Each prints the case's name, since the table gives no other hint of which one
    // failed.
    for (const RefusedCase& testCase : kCases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        std::vector<std::string> lines = validLines();
        testCase.spoil(lines);
        // The score and the error are new each time too, so a message left by an earlier case
        // cannot satisfy a later one.
        build_tools::Score score;
        std::string error;
        EXPECT_FALSE(build_tools::parseScore(join(lines), score, error)) << testCase.name;
        EXPECT_NE(error.find(testCase.expectedError), std::string::npos) << testCase.name << ": " << error;
        // The search above would find its text anywhere in the message. This makes sure that the
        // message itself opens with a line number.
        EXPECT_TRUE(error.starts_with("line ")) << testCase.name << ": " << error;
    }
}

// A note as "START-END CHANNEL KEY VELOCITY", channel 1-based.
std::string describe(const build_tools::ScoreNote& note) {
    // Channels are stored from 0 and shown from 1, as the score source writes them. A note from
    // tick 0 to 48 on stored channel 0 with key 60 and velocity 100 reads "0-48 ch1 60 v100", and
    // a hi-hat on stored channel 15 reads ch16.
    return std::to_string(note.startTick) + "-" + std::to_string(note.endTick) + " ch" +
           std::to_string(note.channel + 1) + " " + std::to_string(note.key) + " v" + std::to_string(note.velocity);
}

// The notes keep the order they have in the score, so comparing two of these lists checks the
// parser's ordering as well as the notes. Strings also make a failed comparison readable in the
// test's output.
std::vector<std::string> describeAll(const build_tools::Score& score) {
    std::vector<std::string> notes;
    for (const build_tools::ScoreNote& note : score.notes) {
        notes.push_back(describe(note));
    }
    return notes;
}

// A score that must parse, with all it should yield. The first 14 lines come from the valid score,
// so a case can use its three tracks, and it may leave out the parts of tracks it does not need.
struct AcceptedCase {
    std::string_view name;
    std::vector<std::string> section;  // Lines 15 on: the section, its parts and the form.
    std::vector<std::string> expectedNotes;
    // This is the length of the form and not the end of the last note: the chord case ends its
    // notes at tick 96 but still lasts 192, because the closing rest counts.
    uint32_t expectedLengthTicks;
};

// How some expected values come about: a dotted quarter is 48 + 24 = 72 ticks, so F4 runs from 96
// to 168. An e3 is a third of a quarter, 16 ticks. Two tied quarters become one note, 144 to 240.
// A bar played three times takes 576 ticks, and the bar after it ends at 768. The form a(+2) moves
// C4 from 60 to 62 while the hat stays at 60.
TEST(SongScore, TurnsPartsIntoNotes) {
    // At 48 ticks per quarter a bar of 4/4 is 192 ticks. Keys: C4 60, D4 62,
    // E4 64, F4 65, G4 67; hi-hat on channel 16.
    const AcceptedCase kCases[] = {
        {"durations carry over to the notes after them",
         {"section a", "melody: | C4 q D4 e E4 F4 q. G4 e |", "form a"},
         {"0-48 ch1 60 v100", "48-72 ch1 62 v100", "72-96 ch1 64 v100", "96-168 ch1 65 v100", "168-192 ch1 67 v100"},
         192},
        {"a duration on its own sets the next notes' length",
         {"section a", "melody: | h C4 D4 | e E4 F4 E4 F4 E4 F4 E4 F4 |", "form a"},
         {"0-96 ch1 60 v100", "96-192 ch1 62 v100", "192-216 ch1 64 v100", "216-240 ch1 65 v100", "240-264 ch1 64 v100",
          "264-288 ch1 65 v100", "288-312 ch1 64 v100", "312-336 ch1 65 v100", "336-360 ch1 64 v100",
          "360-384 ch1 65 v100"},
         384},
        {"triplets and a rest",
         {"section a", "melody: | C4 e3 D4 E4 r q F4 h |", "form a"},
         {"0-16 ch1 60 v100", "16-32 ch1 62 v100", "32-48 ch1 64 v100", "96-192 ch1 65 v100"},
         192},
        {"a tie across a bar line",
         {"section a", "melody: | C4 h. D4 q~ | D4 q E4 h. |", "form a"},
         {"0-144 ch1 60 v100", "144-240 ch1 62 v100", "240-384 ch1 64 v100"},
         384},
        {"a chord, its notes in key order",
         {"section a", "chords: | [G4 C4 E4] h r h |", "form a"},
         {"0-96 ch2 60 v80", "0-96 ch2 64 v80", "0-96 ch2 67 v80"},
         192},
        {"a repeat played three times, and a part on two lines",
         {"section a", "melody: |: C4 w :|x3", "  | D4 w |", "chords: | r w | r w | r w | r w |", "form a"},
         {"0-192 ch1 60 v100", "192-384 ch1 60 v100", "384-576 ch1 60 v100", "576-768 ch1 62 v100"},
         768},
        {"a repeat from the start of the part, then one from its middle",
         {"section a", "melody: | C4 w :|: D4 w :|", "form a"},
         {"0-192 ch1 60 v100", "192-384 ch1 60 v100", "384-576 ch1 62 v100", "576-768 ch1 62 v100"},
         768},
        {"hits, accents and a velocity change on a drum grid",
         {"section a", "hat: | e x.X. vel=50 x... |", "form a"},
         {"0-24 ch16 60 v70", "48-72 ch16 60 v127", "96-120 ch16 60 v50"},
         192},
        {"sections transposed in the form, drums left alone",
         {"section a", "melody: | C4 w |", "hat: | w x |", "form a a(+2) a(-1)"},
         {"0-192 ch1 60 v100", "0-192 ch16 60 v70", "192-384 ch1 62 v100", "192-384 ch16 60 v70", "384-576 ch1 59 v100",
          "384-576 ch16 60 v70"},
         576},
        {"comments, and a '#' that is a sharp",
         {"section a  # the only section", "melody: | C#4 w | # a sharp", "# a whole line", "form a"},
         {"0-192 ch1 61 v100"},
         192},
    };
    for (const AcceptedCase& testCase : kCases) {
        std::vector<std::string> lines = validLines();
        lines.resize(kHatTrackLine);
        lines.insert(lines.end(), testCase.section.begin(), testCase.section.end());
        build_tools::Score score;
        std::string error;
        // A refused score has nothing worth comparing, so this is an ASSERT; it ends the whole
        // test, not just this case.
        ASSERT_TRUE(build_tools::parseScore(join(lines), score, error)) << testCase.name << ": " << error;
        EXPECT_EQ(describeAll(score), testCase.expectedNotes) << testCase.name;
        EXPECT_EQ(score.lengthTicks, testCase.expectedLengthTicks) << testCase.name;
    }
}

// The gate is a percentage of each note's length and moves only its end. At 50 the quarter lasts
// 24 ticks and the 16th 6, so the second note ends at 54. At 1 both would come to less than one
// tick, and each is held at one. At 100 nothing is cut, as on a track with no gate.
TEST(SongScore, GateShortensEachNoteButNeverToNothing) {
    // A quarter and a 16th: 48 and 12 ticks.
    const struct {
        // The whole track line, which also serves as the case's name in failure messages.
        std::string_view track;
        std::vector<std::string> expectedNotes;
    } kCases[] = {
        {"track melody channel=1 instrument=lead velocity=100 gate=50", {"0-24 ch1 60 v100", "48-54 ch1 62 v100"}},
        {"track melody channel=1 instrument=lead velocity=100 gate=1", {"0-1 ch1 60 v100", "48-49 ch1 62 v100"}},
        {"track melody channel=1 instrument=lead velocity=100 gate=100", {"0-48 ch1 60 v100", "48-60 ch1 62 v100"}},
    };
    for (const auto& testCase : kCases) {
        std::vector<std::string> lines = validLines();
        line(lines, 12) = testCase.track;
        lines.resize(kHatTrackLine);
        // The rests fill the bar, since a short one is refused: 48 + 12 + 12 + 24 + 96 = 192
        // ticks.
        lines.insert(lines.end(), {"section a", "melody: | C4 q D4 s r s r e r h |", "form a"});
        build_tools::Score score;
        std::string error;
        ASSERT_TRUE(build_tools::parseScore(join(lines), score, error)) << testCase.track << ": " << error;
        EXPECT_EQ(describeAll(score), testCase.expectedNotes) << testCase.track;
    }
}

// Each variation must give the same notes and the same CMF bytes as the unchanged score.
TEST(SongScore, AcceptsHarmlessVariations) {
    const struct {
        std::string_view name;
        // Returns the whole text and not lines, because line endings, a byte order mark and a
        // missing last newline lie outside the lines themselves. It takes the lines by value and
        // so may change them freely.
        std::function<std::string(std::vector<std::string>)> makeSource;
    } kCases[] = {
        {"CRLF line endings", [](std::vector<std::string> lines) { return join(lines, "\r\n"); }},
        {"a byte order mark", [](std::vector<std::string> lines) { return "\xEF\xBB\xBF" + join(lines); }},
        {"no newline at the end",
         [](std::vector<std::string> lines) {
             // Exactly one character is removed, so this counts on join ending the last line with
             // a single newline.
             std::string source = join(lines);
             source.pop_back();
             return source;
         }},
        {"blank lines and tabs",
         [](std::vector<std::string> lines) {
             // The blank line goes in between the header and the first instrument and pushes all
             // later lines down by one, hence the + 1 for the melody below.
             lines.insert(lines.begin() + 6, "");
             line(lines, kMelodyLine + 1) = "\tmelody:\t|\tC4 q D4 E4 F4\t|";
             return join(lines);
         }},
        {"fields in another order",
         [](std::vector<std::string> lines) {
             // The fields of the valid melody track in reverse order.
             line(lines, 12) = "track melody velocity=100 instrument=lead channel=1";
             return join(lines);
         }},
    };
    std::string error;
    build_tools::Score expected;
    // Every case is compared with this score, so the test stops here if it does not parse.
    ASSERT_TRUE(build_tools::parseScore(join(validLines()), expected, error)) << error;
    for (const auto& testCase : kCases) {
        build_tools::Score score;
        ASSERT_TRUE(build_tools::parseScore(testCase.makeSource(validLines()), score, error))
            << testCase.name << ": " << error;
        EXPECT_EQ(describeAll(score), describeAll(expected)) << testCase.name;
        // The described notes leave out things such as the instruments. Comparing the built files
        // also covers whatever else of the score buildCmf writes.
        EXPECT_EQ(build_tools::buildCmf(score), build_tools::buildCmf(expected)) << testCase.name;
    }
}

}  // namespace
