// The driver's work is bounded in OPL writes, whatever the song: a song made
// of nothing but rhythm-mode switches (137 writes each) is played a budget at
// a time, and the emulated clock goes on.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fmdriver/cmf_sequencer.h"
#include "support/cmf_song.h"
#include "support/driver_harness.h"

namespace {

using cmf::CmfSequencer;
using testing_support::DriverHarness;

// The dearest event: controller 0x67 keys off and resets all nine voices.
constexpr uint32_t kDearestEventWrites = 137;

class DriverBudget : public ::testing::TestWithParam<uint16_t> {};

TEST_P(DriverBudget, NoTickAndNoSecondOverTheBudget) {
    DriverHarness driver;
    driver.loadSong(testing_support::oneInstrumentSong(testing_support::rhythmSwitchesMusic(), GetParam()));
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
