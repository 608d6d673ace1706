// The resident driver against the genuine driver's logs: for each fixture
// song, every OPL register write must equal the genuine driver's, write for
// write, each on the same driver tick (counted from each log's first key-on).
// The writes before the first key-on (the driver's reset of its voices, with
// the genuine driver's misplaced feedback writes) are compared too.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pc/fmdriver/resident_driver.h"
#include "pc/machine.h"
#include "support/vgm_log.h"

namespace {

struct TimedWrite {
    uint64_t tick = 0;
    uint8_t reg = 0;
    uint8_t value = 0;
    bool operator==(const TimedWrite&) const = default;
};

// Records OPL writes in the order they are made, stamped with emulated time, which compare() later
// turns into tick numbers.
class OplWriteLog : public pc::MachineObserver {
public:
    void onOplWrite(uint64_t timeNs, uint8_t reg, uint8_t value) override { writes.push_back({timeNs, reg, value}); }
    struct Write {
        uint64_t timeNs;
        uint8_t reg;
        uint8_t value;
    };
    std::vector<Write> writes;
};

// Registers 0xB0-0xB8 key a voice on with bit 5; 0xBD keys the five rhythm drums with bits 0-4.
// 0xBD = 0x20 turns rhythm mode on without striking a drum, so it does not count.
bool isKeyOn(uint8_t reg, uint8_t value) {
    return (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20) != 0) || (reg == 0xBD && (value & 0x1F) != 0);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The song is addressed by 16-bit offsets in this segment, so it has to fit in 64 KB.
constexpr uint16_t kSongSegment = 0x4000;

// Plays the song as a program would hand it over, to its end.
std::vector<OplWriteLog::Write> playOnTheDriver(const std::vector<uint8_t>& song, uint16_t& clockDivisor) {
    pc::MachineConfig config;
    // Register writes alone are compared, so no samples are needed.
    config.synthesizeAudio = false;
    pc::Machine machine(config);
    OplWriteLog log;
    machine.addObserver(&log);
    for (std::size_t i = 0; i < song.size(); ++i) {
        machine.memory().write8(pc::linearAddress({kSongSegment, static_cast<uint16_t>(i)}), song[i]);
    }
    const auto word = [&](std::size_t at) { return static_cast<uint16_t>(song[at] | (song[at + 1] << 8)); };
    // The header's tick rate becomes a timer divisor, rounded down: 96 gives 1193180 / 96 = 12428.
    // Rates from 19 up keep it within 16 bits. The caller needs it to convert times to ticks.
    clockDivisor = static_cast<uint16_t>(1193180 / word(12));
    const auto call = [&](uint16_t function, uint16_t ax = 0, uint16_t cx = 0) {
        hw::RegisterSet registers;
        registers.bx = function;
        registers.ax = ax;
        registers.cx = cx;
        registers.dx = kSongSegment;
        machine.softwareInterrupt(0x80, registers);
    };
    log.writes.clear();  // the driver's load
    call(8);
    // Instruments (offset and count from the header) and clock are set before function 6 starts
    // the music at the offset in word 8.
    call(2, word(6), word(36));
    call(4, clockDivisor);
    call(6, word(8));
    // Caps the wait at 600 emulated seconds, so a song that never ends fails the check below
    // instead of hanging the test.
    const uint64_t limit = machine.nowNs() + 600'000'000'000ull;
    while (machine.musicDriver()->playing() && machine.nowNs() < limit) {
        machine.spend(10'000'000);
    }
    EXPECT_FALSE(machine.musicDriver()->playing()) << "the song did not end";
    return log.writes;
}

// Ticks count if either log has writes on them; firstDifference stays empty when all of them
// match.
struct Comparison {
    std::size_t ticks = 0;
    std::size_t matchingTicks = 0;
    bool prefixEqual = false;
    std::string firstDifference;
};

Comparison compare(const std::string& name) {
    const std::string folder = std::string(TEXTSHOW_FIXTURES_DIR) + "/driver/";
    const std::vector<uint8_t> song = readFile(folder + name);
    testing_support::VgmLog reference;
    std::string error;
    EXPECT_TRUE(testing_support::readVgmLog(folder + name.substr(0, name.rfind('.')) + ".reference.vgm", reference, error))
        << error;
    uint16_t divisor = 0;
    const std::vector<OplWriteLog::Write> ours = playOnTheDriver(song, divisor);

    // Reference: its timer ran at 1,193,182 / floor(1,193,182 / 96) Hz.
    const double referenceSamplesPerTick = 44100.0 / (1193182.0 / (1193182 / 96));
    // Each log is measured with its own tick length, about 459.34 samples there and 10.416 ms here
    // for divisor 12428, so the slightly different clocks do not drift apart over a long song.
    const double oursNsPerTick = divisor * 1e9 / 1193180.0;
    // Without a key-on the index ends at the log's size. If neither log has one, no ticks are
    // collected and the test's minimum of 100 fails.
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
    // Equal lengths are required first, which also keeps the loop's index inside both logs.
    result.prefixEqual = referenceKeyOn == oursKeyOn;
    for (std::size_t i = 0; result.prefixEqual && i < oursKeyOn; ++i) {
        result.prefixEqual = ours[i].reg == reference.writes[i].reg && ours[i].value == reference.writes[i].value;
    }
    std::map<uint64_t, std::vector<std::pair<uint8_t, uint8_t>>> referenceTicks;
    std::map<uint64_t, std::vector<std::pair<uint8_t, uint8_t>>> ourTicks;
    for (std::size_t i = referenceKeyOn; i < reference.writes.size(); ++i) {
        const double ticks = static_cast<double>(reference.writes[i].sample - reference.writes[referenceKeyOn].sample) /
                             referenceSamplesPerTick;
        // Rounds to the nearest tick because sample times are whole numbers: tick 3 falls at
        // 1378.02 samples, and a write logged at 1378 gives 2.9999, which truncation would put on
        // tick 2.
        referenceTicks[static_cast<uint64_t>(ticks + 0.5)].push_back({reference.writes[i].reg, reference.writes[i].value});
    }
    for (std::size_t i = oursKeyOn; i < ours.size(); ++i) {
        const double ticks = static_cast<double>(ours[i].timeNs - ours[oursKeyOn].timeNs) / oursNsPerTick;
        ourTicks[static_cast<uint64_t>(ticks + 0.5)].push_back({ours[i].reg, ours[i].value});
    }
    // Serves as an ordered set of the ticks in either log, so a tick present on one side alone is
    // compared too.
    std::map<uint64_t, bool> allTicks;
    for (const auto& [tick, writes] : referenceTicks) allTicks[tick] = true;
    for (const auto& [tick, writes] : ourTicks) allTicks[tick] = true;
    result.ticks = allTicks.size();
    for (const auto& [tick, unused] : allTicks) {
        // Indexing a tick missing from one map yields an empty list, which counts as a difference.
        // Lists match when they hold the same writes in the same order.
        if (referenceTicks[tick] == ourTicks[tick]) {
            ++result.matchingTicks;
        } else if (result.firstDifference.empty()) {
            result.firstDifference = "first difference at tick " + std::to_string(tick);
        }
    }
    return result;
}

class DriverFidelity : public ::testing::TestWithParam<const char*> {};

TEST_P(DriverFidelity, EveryWriteOnTheSameTickAsTheGenuineDriver) {
    const Comparison result = compare(GetParam());
    // Guards against an empty comparison, where 0 matching ticks of 0 would pass.
    ASSERT_GT(result.ticks, 100u);
    EXPECT_TRUE(result.prefixEqual) << "the reset writes before the first key-on differ";
    EXPECT_EQ(result.matchingTicks, result.ticks)
        << result.matchingTicks * 100 / result.ticks << "% of ticks match; " << result.firstDifference;
}

INSTANTIATE_TEST_SUITE_P(FixtureSongs, DriverFidelity, ::testing::Values("01.cmf", "15.cmf", "VOLTEST.CMF"));

}  // namespace
