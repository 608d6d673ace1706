// What a program change does to its channel's voices, on songs made to reach
// it (support/program_change_songs.h): each note-on's voice, and the record
// loaded into it first, if any, are the ones the driver's allocation rule
// gives, tick for tick. The fixture songs never reach most of this.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/driver_harness.h"
#include "support/program_change_songs.h"

namespace {

using testing_support::DriverHarness;
using testing_support::NoteOnVoice;
using testing_support::ProgramChangeSong;

constexpr uint8_t kModulatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// The note-ons in a driver's writes: a voice keyed on (B0 + voice, bit 5)
// right after its carrier level and its frequency, as a note-on writes it
// (a transposition writes the frequency alone). A load ends with the
// voice's 0xC0 register, and names its record by the modulator's 0x20
// value; ticks count from the first write.
std::vector<NoteOnVoice> noteOnsOf(const std::vector<DriverHarness::Write>& writes, uint16_t divisor) {
    std::vector<NoteOnVoice> notes;
    if (writes.empty()) {
        return notes;
    }
    const double nsPerTick = divisor * 1e9 / 1193180.0;
    std::array<int, 9> characteristic{};
    std::array<int, 9> loaded{};
    loaded.fill(NoteOnVoice::kNoLoad);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const DriverHarness::Write& write = writes[i];
        for (uint8_t voice = 0; voice < 9; ++voice) {
            if (write.reg == 0x20 + kModulatorOffset[voice]) {
                characteristic[voice] = write.value;
            }
            if (write.reg == 0xC0 + voice) {
                loaded[voice] = characteristic[voice] - 0x21;
            }
        }
        if (write.reg < 0xB0 || write.reg > 0xB8 || (write.value & 0x20) == 0 || i < 2) {
            continue;
        }
        const auto voice = static_cast<uint8_t>(write.reg - 0xB0);
        if (writes[i - 1].reg != 0xA0 + voice || writes[i - 2].reg != 0x43 + kModulatorOffset[voice]) {
            continue;
        }
        const double ticks = static_cast<double>(write.timeNs - writes.front().timeNs) / nsPerTick;
        notes.push_back({static_cast<uint32_t>(ticks + 0.5), voice, loaded[voice]});
        loaded[voice] = NoteOnVoice::kNoLoad;
    }
    return notes;
}

class DriverProgramChange : public ::testing::TestWithParam<ProgramChangeSong> {};

TEST_P(DriverProgramChange, EachNoteTakesTheVoiceAndLoadTheRuleGives) {
    const ProgramChangeSong& song = GetParam();
    DriverHarness driver;
    driver.loadSong(
        testing_support::cmfSong(testing_support::musicOf(song.events), testing_support::programChangeInstruments()));
    const uint16_t divisor = driver.startSong();
    driver.writes.clear();  // the reset and the instrument table's
    for (int step = 0; step < 100 && driver.playing(); ++step) {
        driver.run(100'000'000);
    }
    ASSERT_FALSE(driver.playing()) << "the song did not end";
    EXPECT_EQ(noteOnsOf(driver.writes, divisor), song.noteOns);
}

INSTANTIATE_TEST_SUITE_P(Songs, DriverProgramChange, ::testing::ValuesIn(testing_support::programChangeSongs()),
                         [](const ::testing::TestParamInfo<ProgramChangeSong>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
