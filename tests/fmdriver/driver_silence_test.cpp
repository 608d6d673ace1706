// Whatever ends or resets the music leaves no note sounding: a stop, the
// song's own end, a reset, a new instrument table and the rhythm-mode
// controller all key off the melodic voices and the drums that were on.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <vector>

#include "support/cmf_song.h"
#include "support/driver_harness.h"

namespace {

using testing_support::DriverHarness;

// A version 1.1 song at 96 ticks a second with one instrument: rhythm mode
// on, a three-note chord and two drums struck at once, held for four
// seconds; then `then`, then another four seconds and the end of track.
std::vector<uint8_t> heldChordSong(const std::vector<uint8_t>& then) {
    std::vector<uint8_t> music = {0x00, 0xB0, 0x67, 0x01,  // rhythm mode on
                                  0x00, 0x90, 60, 100,    0x00, 0x91, 64, 100, 0x00, 0x92, 67, 100,
                                  0x00, 0x9B, 36, 100,    0x00, 0x9F, 42, 100,  // bass drum, hi-hat
                                  0x83, 0x00};                                  // 384 ticks
    music.insert(music.end(), then.begin(), then.end());
    for (const uint8_t byte : std::array<uint8_t, 5>{0x83, 0x00, 0xFF, 0x2F, 0x00}) {
        music.push_back(byte);
    }
    return testing_support::oneInstrumentSong(music);
}

struct SilenceCase {
    const char* name;
    std::vector<uint8_t> then;                    // in the song, after the chord
    std::function<void(DriverHarness&)> action;  // a driver call after a second, if any
};

void PrintTo(const SilenceCase& test, std::ostream* out) { *out << test.name; }

class DriverSilence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(DriverSilence, NoNoteIsLeftSounding) {
    DriverHarness driver;
    driver.loadSong(heldChordSong(GetParam().then));
    driver.startSong();
    driver.run(1'000'000'000);
    ASSERT_EQ(driver.notesSounding(), 5) << "the chord and both drums sound";
    if (GetParam().action) {
        GetParam().action(driver);
    }
    driver.run(5'000'000'000);
    EXPECT_EQ(driver.notesSounding(), 0);
    for (uint8_t voice = 0; voice < 9; ++voice) {
        EXPECT_EQ(driver.reg(static_cast<uint8_t>(0xB0 + voice)) & 0x20, 0) << "voice " << int{voice};
    }
}

INSTANTIATE_TEST_SUITE_P(
    WhatEndsTheMusic, DriverSilence,
    ::testing::Values(SilenceCase{"StopMusic", {}, [](DriverHarness& driver) { EXPECT_EQ(driver.call(7), 0); }},
                      SilenceCase{"TheSongsEnd", {0xFF, 0x2F, 0x00}, {}},
                      SilenceCase{"EventFC", {0xFC}, {}},
                      SilenceCase{"Reset", {}, [](DriverHarness& driver) { driver.call(8); }},
                      SilenceCase{"ANewInstrumentTable", {},
                                  [](DriverHarness& driver) { driver.call(2, driver.songWord(6), 1); }},
                      SilenceCase{"RhythmModeOffInTheSong", {0xB0, 0x67, 0x00}, {}}),
    [](const ::testing::TestParamInfo<SilenceCase>& param) { return std::string(param.param.name); });

// Rhythm mode switched on over nine melodic notes: voices 6-8 become the
// drums' and hold no note any more, and theirs are keyed off with the rest.
TEST(DriverSilenceTest, RhythmModeOnKeysOffAllNineMelodicVoices) {
    std::vector<uint8_t> music;
    for (uint8_t note = 0; note < 9; ++note) {
        for (const uint8_t byte : std::array<uint8_t, 4>{0x00, static_cast<uint8_t>(0x90 + note), 60, 100}) {
            music.push_back(byte);
        }
    }
    for (const uint8_t byte : std::array<uint8_t, 9>{0x60, 0xB0, 0x67, 0x01, 0x83, 0x00, 0xFF, 0x2F, 0x00}) {
        music.push_back(byte);
    }
    DriverHarness driver;
    driver.loadSong(testing_support::oneInstrumentSong(music));
    driver.startSong();
    driver.run(500'000'000);
    ASSERT_EQ(driver.notesSounding(), 9);
    driver.run(1'000'000'000);  // past the switch
    EXPECT_EQ(driver.notesSounding(), 0);
}

}  // namespace
