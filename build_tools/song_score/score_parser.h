#pragma once

// The song score: a text file that describes an FM song in a form a person
// can read and edit, and its translation into a CMF (Creative Music File)
// the FM music driver plays. A score has five kinds of statement, one a line;
// a '#' that begins a word starts a comment that runs to the end of its line
// (the '#' of C#4 is a sharp), and blank lines and indentation mean nothing.
//
// The header comes first, one field a line:
//   title Sixteen Colours          the CMF's title, composer and remarks
//   composer textshow              (printable ASCII; remarks may be left out)
//   remarks An FM tune
//   tempo 120                      quarter notes per minute
//   ticks-per-quarter 48           CMF clock ticks per quarter note; the clock
//                                  runs at 96 ticks a second, so tempo times
//                                  ticks-per-quarter must be 5760
//   meter 4/4                      beats to a bar / the note that is a beat
//   rhythm on                      "on": OPL rhythm mode, drums on channels
//                                  12-16 and at most 6 melodic notes at once;
//                                  "off": 9 melodic voices, no drums
//
// Instruments, numbered 0, 1, ... in the order they are defined:
//   instrument lead feedback=3 connection=fm       (or connection=additive)
//     modulator mult=2 ksl=0 level=30 attack=15 decay=4 sustain=4 release=6 wave=sine
//     carrier   mult=1 ksl=0 level=0 attack=14 decay=2 sustain=2 release=6 wave=sine sustaining
// Every operator field must be given: mult (frequency multiplier 0-15),
// ksl (key scale level in dB per octave: 0, 1.5, 3 or 6), level (total level,
// the attenuation in 0.75 dB steps, 0 the loudest to 63), attack, decay and
// release (rates 0-15, 15 the fastest), sustain (sustain level 0-15 in 3 dB
// steps, 0 the loudest), wave (sine, half-sine, abs-sine or quarter-sine).
// The words tremolo, vibrato, sustaining (hold at the sustain level while the
// key is down; without it the note decays away) and ksr (envelope rates scale
// with pitch) set those bits. feedback is 0-7. A percussion voice of rhythm
// mode (snare, tom, cymbal, hi-hat) is one operator: its instrument gives one
// "operator ..." line instead of the two, and the record carries it in both
// halves, since the driver programs the percussion operator from the
// modulator's half and takes the level it scales by velocity from the
// carrier's half.
//
// Tracks, each playing one MIDI channel with one instrument:
//   track melody channel=1 instrument=lead velocity=100 gate=90
//   track kick channel=bass-drum instrument=kick velocity=110 gate=50 key=A1 accent=127
// channel is 1-16, or in rhythm mode one of the drum names bass-drum (12),
// snare (13), tom (14), cymbal (15), hi-hat (16). velocity is 1-127. gate
// (percent, 100 when left out) is how much of each written note sounds
// before its note off. key is the note an "x" hit plays; accent the velocity
// of an "X" hit (127 when left out). Two tracks never share a channel.
//
// Sections, each a run of bars that holds a part for some of the tracks:
//   section verse
//     melody: | E5 q. F5 e E5 C5 A4 q | D5 h~ D5 q r |
//     bass:   |: F2 e F3 F2 F3 F2 F3 F2 F3 :|
//     kick:   | s x... x... x... x... | x... x... x.x. X... |
// A line names its track and a colon, and a line that starts with a bar line
// carries on the part above it; a track may have several lines in one
// section, which follow one another. In a part:
//   C4 F#3 Bb5     a note: letter, optional # or b, octave (C4 is middle C,
//                  MIDI key 60)
//   r              a rest
//   [C4 E4 G4]     a chord: its notes start and end together
//   w h q e s t    a duration (whole to 32nd): "q." is dotted, "e3" a triplet
//                  eighth. A duration right after a note, rest or chord is
//                  that event's; one anywhere else only sets the duration for
//                  what follows. Every event without one of its own takes the
//                  last one given in the part.
//   ~              after a note or chord (as in "q~" or "E5~"): tied to the
//                  next event, which must have the same notes
//   x X .          a drum grid, as in "x.x.": each character is one step of
//                  the current duration, x a hit on the track's key, X an
//                  accented hit, . a rest
//   vel=80         the velocity from here to the end of the part
//   |  |:  :|  :|x3  :|:   bar lines, which must fall a whole bar apart;
//                  "|:" and ":|" repeat what lies between them (twice, or as
//                  many times as :|xN says; a ":|" with no "|:" repeats from
//                  the start of the part). Each part starts at the track's
//                  velocity and with no duration.
// Every part of a section lasts the same whole number of bars; a track
// without a part rests.
//
// The form plays sections in order, each optionally transposed by
// semitones; drums in rhythm mode are never transposed:
//   form intro verse verse chorus(+2) outro(+2)
// There may be several form lines; they follow one another.
//
// Statements come in that order: the header first, an instrument before the
// tracks that use it, a track before the sections that play it, a section
// before the form lines that name it.

#include <string>
#include <string_view>

#include "build_tools/song_score/score.h"

namespace build_tools {

// Fills `score` from `source`. On failure returns false with `error` naming
// the line at fault ("line 12: ..."); `score` may then be partly filled.
bool parseScore(std::string_view source, Score& score, std::string& error);

}  // namespace build_tools
