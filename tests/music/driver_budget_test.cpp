// The driver's work is bounded in OPL writes, whatever the song: a song made
// of nothing but rhythm-mode switches (137 writes each) is played a budget at
// a time, and the emulated clock goes on.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "pc/fmdriver/cmf_sequencer.h"
#include "support/driver_harness.h"

namespace {

using cmf::CmfSequencer;
using testing_support::DriverHarness;

// The dearest event: controller 0x67 keys off and resets all nine voices.
constexpr uint32_t kDearestEventWrites = 137;

// "00 B0 67 01" over and over, filling 29,656 bytes after a one-record
// header: every event at delta 0, at `ticksPerSecond`.
std::vector<uint8_t> rhythmSwitchesSong(uint16_t ticksPerSecond) {
    std::vector<uint8_t> song(40, 0);
    std::memcpy(song.data(), "CTMF", 4);
    song[4] = 0x01;
    song[5] = 0x01;
    song[6] = 40;
    song[8] = 56;
    song[12] = static_cast<uint8_t>(ticksPerSecond & 0xFF);
    song[13] = static_cast<uint8_t>(ticksPerSecond >> 8);
    song[36] = 1;
    song.resize(56, 0x11);
    while (song.size() + 4 <= 56 + 29'656) {
        song.insert(song.end(), {0x00, 0xB0, 0x67, 0x01});
    }
    return song;
}

class DriverBudget : public ::testing::TestWithParam<uint16_t> {};

TEST_P(DriverBudget, NoTickAndNoSecondOverTheBudget) {
    DriverHarness driver;
    driver.loadSong(rhythmSwitchesSong(GetParam()));
    driver.startSong();
    driver.writes.clear();
    constexpr uint64_t kSeconds = 3;
    driver.run(kSeconds * 1'000'000'000);
    ASSERT_TRUE(driver.playing()) << "the song is far from its end";
    // The resident driver makes a tick's writes at one emulated instant.
    std::map<uint64_t, uint32_t> writesPerTick;
    for (const DriverHarness::Write& write : driver.writes) {
        ++writesPerTick[write.timeNs];
    }
    uint32_t busiest = 0;
    for (const auto& [timeNs, writes] : writesPerTick) {
        busiest = std::max(busiest, writes);
    }
    EXPECT_LE(busiest, CmfSequencer::kWriteBurst + kDearestEventWrites);
    EXPECT_GT(busiest, 100u) << "the song's events are played";
    EXPECT_LE(driver.writes.size(),
              CmfSequencer::kWriteBudgetPerSecond * kSeconds + CmfSequencer::kWriteBurst + kDearestEventWrites);
    EXPECT_GT(driver.writes.size(), CmfSequencer::kWriteBudgetPerSecond * kSeconds / 2);
    EXPECT_GT(driver.machine().musicDriver()->sequencer().ticksCutShort(), 0u);
}

// The budget is a rate: a song with a fast clock gets no more of the machine.
INSTANTIATE_TEST_SUITE_P(ClockRates, DriverBudget, ::testing::Values(96, 1000, 19));

}  // namespace
