// The resident driver against the genuine driver's logs: for each fixture
// song, every OPL register write must equal the genuine driver's, write for
// write, each on the same driver tick (counted from each log's first key-on).
// The writes before the first key-on (the driver's reset of its voices, with
// the genuine driver's misplaced feedback writes) are compared too. At the
// song's end ours keys off every voice after the genuine driver's closing
// writes, which the genuine driver does not: that is checked, then left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/driver_harness.h"
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/vgm_log.h"

namespace {

struct TimedWrite {
    uint64_t tick = 0;
    uint8_t reg = 0;
    uint8_t value = 0;
    bool operator==(const TimedWrite&) const = default;
};

bool isKeyOn(uint8_t reg, uint8_t value) {
    return (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20) != 0) || (reg == 0xBD && (value & 0x1F) != 0);
}

using testing_support::readBytes;

using Write = testing_support::DriverHarness::Write;

// Plays the song as a program would hand it over, to its end.
std::vector<Write> playOnTheDriver(const std::vector<uint8_t>& song, uint16_t& clockDivisor,
                                   uint16_t& busiestTick) {
    testing_support::DriverHarness driver;
    driver.loadSong(song);
    driver.writes.clear();  // the driver's load
    clockDivisor = driver.startSong();
    const uint64_t limit = driver.machine().nowNs() + 600'000'000'000ull;
    while (driver.playing() && driver.machine().nowNs() < limit) {
        driver.run(10'000'000);
    }
    EXPECT_FALSE(driver.playing()) << "the song did not end";
    busiestTick = driver.machine().musicDriver()->sequencer().busiestTickWrites();
    EXPECT_EQ(driver.machine().musicDriver()->sequencer().ticksCutShort(), 0u) << "the budget held the song back";
    return driver.writes;
}

// Where the song ends, our driver goes on from the genuine driver's last
// writes to key off all nine voices (B0-B8 with the key-on bit clear): the
// genuine driver leaves its notes sounding. Those writes are taken off
// before the comparison; returns whether they are there and are only that.
bool takeOffTheClosingKeyOffs(std::vector<Write>& ours) {
    if (ours.size() < 9) {
        return false;
    }
    for (std::size_t i = 0; i < 9; ++i) {
        const Write& write = ours[ours.size() - 9 + i];
        if (write.reg != 0xB0 + i || (write.value & 0x20) != 0) {
            return false;
        }
    }
    ours.resize(ours.size() - 9);
    return true;
}

struct Comparison {
    std::size_t ticks = 0;
    std::size_t matchingTicks = 0;      // every write of the tick equal
    std::size_t matchingStates = 0;     // the registers equal after the tick
    std::size_t referenceKeyOns = 0;    // key-on writes in the genuine log
    std::size_t matchingKeyOns = 0;     // of those, written by ours in the same tick
    bool prefixEqual = false;
    std::string firstDifference;
};

Comparison compare(const std::string& name) {
    const std::string folder = std::string(TEXTSHOW_DRIVER_FIXTURES_DIR) + "/";
    const std::vector<uint8_t> song = readBytes(folder + name);
    testing_support::VgmLog reference;
    std::string error;
    EXPECT_TRUE(testing_support::readVgmLog(folder + name.substr(0, name.rfind('.')) + ".reference.vgm", reference, error))
        << error;
    uint16_t divisor = 0;
    uint16_t busiestTick = 0;
    std::vector<Write> ours = playOnTheDriver(song, divisor, busiestTick);
    std::printf("%s: the busiest tick makes %u OPL writes\n", name.c_str(), unsigned{busiestTick});
    EXPECT_TRUE(takeOffTheClosingKeyOffs(ours)) << "the song's end does not key off every voice";

    // Reference: its timer ran at 1,193,182 / floor(1,193,182 / 96) Hz.
    const double referenceSamplesPerTick = 44100.0 / (1193182.0 / (1193182 / 96));
    const double oursNsPerTick = divisor * 1e9 / 1193180.0;
    std::size_t referenceKeyOn = 0;
    while (referenceKeyOn < reference.writes.size() &&
           !isKeyOn(reference.writes[referenceKeyOn].reg, reference.writes[referenceKeyOn].value)) {
        ++referenceKeyOn;
    }
    std::size_t oursKeyOn = 0;
    while (oursKeyOn < ours.size() && !isKeyOn(ours[oursKeyOn].reg, ours[oursKeyOn].value)) {
        ++oursKeyOn;
    }
    Comparison result;
    result.prefixEqual = referenceKeyOn == oursKeyOn;
    for (std::size_t i = 0; result.prefixEqual && i < oursKeyOn; ++i) {
        result.prefixEqual = ours[i].reg == reference.writes[i].reg && ours[i].value == reference.writes[i].value;
    }
    std::map<uint64_t, std::vector<std::pair<uint8_t, uint8_t>>> referenceTicks;
    std::map<uint64_t, std::vector<std::pair<uint8_t, uint8_t>>> ourTicks;
    for (std::size_t i = referenceKeyOn; i < reference.writes.size(); ++i) {
        const double ticks = static_cast<double>(reference.writes[i].sample - reference.writes[referenceKeyOn].sample) /
                             referenceSamplesPerTick;
        referenceTicks[static_cast<uint64_t>(ticks + 0.5)].push_back({reference.writes[i].reg, reference.writes[i].value});
    }
    for (std::size_t i = oursKeyOn; i < ours.size(); ++i) {
        const double ticks = static_cast<double>(ours[i].timeNs - ours[oursKeyOn].timeNs) / oursNsPerTick;
        ourTicks[static_cast<uint64_t>(ticks + 0.5)].push_back({ours[i].reg, ours[i].value});
    }
    std::map<uint64_t, bool> allTicks;
    for (const auto& [tick, writes] : referenceTicks) allTicks[tick] = true;
    for (const auto& [tick, writes] : ourTicks) allTicks[tick] = true;
    result.ticks = allTicks.size();
    std::array<int, 256> referenceState{};
    std::array<int, 256> ourState{};
    for (const auto& [tick, unused] : allTicks) {
        for (const auto& [reg, value] : referenceTicks[tick]) referenceState[reg] = value;
        for (const auto& [reg, value] : ourTicks[tick]) ourState[reg] = value;
        result.matchingStates += referenceState == ourState ? 1u : 0u;
        std::vector<std::pair<uint8_t, uint8_t>> ourKeyOns;
        for (const auto& write : ourTicks[tick]) {
            if (isKeyOn(write.first, write.second)) ourKeyOns.push_back(write);
        }
        for (const auto& write : referenceTicks[tick]) {
            if (!isKeyOn(write.first, write.second)) continue;
            ++result.referenceKeyOns;
            const auto found = std::find(ourKeyOns.begin(), ourKeyOns.end(), write);
            if (found != ourKeyOns.end()) {
                ++result.matchingKeyOns;
                ourKeyOns.erase(found);
            }
        }
        if (referenceTicks[tick] == ourTicks[tick]) {
            ++result.matchingTicks;
        } else if (result.firstDifference.empty()) {
            const auto listed = [](const std::vector<std::pair<uint8_t, uint8_t>>& writes) {
                std::string text;
                for (const auto& [reg, value] : writes) {
                    char write[16];
                    std::snprintf(write, sizeof write, " %02X=%02X", reg, value);
                    text += write;
                }
                return text;
            };
            result.firstDifference = "first difference at tick " + std::to_string(tick) + ":\n  genuine:" +
                                     listed(referenceTicks[tick]) + "\n  ours:   " + listed(ourTicks[tick]);
        }
    }
    return result;
}

class DriverFidelity : public ::testing::TestWithParam<const char*> {};

TEST_P(DriverFidelity, EveryWriteOnTheSameTickAsTheGenuineDriver) {
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    const Comparison result = compare(GetParam());
    ASSERT_GT(result.ticks, 100u);
    std::printf("%s: %zu of %zu ticks alike, the registers alike after %zu, %zu of %zu key-ons alike\n", GetParam(),
                result.matchingTicks, result.ticks, result.matchingStates, result.matchingKeyOns,
                result.referenceKeyOns);
    EXPECT_TRUE(result.prefixEqual) << "the reset writes before the first key-on differ";
    EXPECT_EQ(result.matchingTicks, result.ticks)
        << result.matchingTicks * 100 / result.ticks << "% of ticks match; " << result.firstDifference;
}

INSTANTIATE_TEST_SUITE_P(FixtureSongs, DriverFidelity, ::testing::Values("01.cmf", "15.cmf", "VOLTEST.CMF", "FUNKY.CMF"));

}  // namespace
