// The DOS driver and the emulated one play a song identically: the writes
// TEXTFM.COM makes to DOSBox's OPL, as DOSBox's raw OPL capture records
// them, are the emulated driver's writes for the same presentation, in the
// same order, each in the same timer tick (at the same time, to within
// DOSBox's millisecond and the real chip's write delays). The songs are the
// fixture songs and one the tests make, whose program changes reach the
// voice choices the fixture songs never do (support/program_change_songs.h).

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/dro_file.h"
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/program_change_songs.h"
#include "support/run_command.h"
#include "support/vgm_log.h"

namespace {

using namespace std::chrono_literals;
using testing_support::DosboxSession;
using testing_support::DroWrite;
using testing_support::runCommand;

// How long the song is compared for, from its first note: Enter comes later.
constexpr uint64_t kComparedMs = 6000;

// On a real chip each write takes time: TEXTFM waits 41 status reads (about
// 42 us in DOSBox) after every one, while the emulated driver writes a
// whole tick at one instant. A write's time in the capture is its tick's
// plus that cost for each write of the tick before it.
constexpr double kWriteCostMs = 0.042;

struct ExpectedWrite {
    double timeMs = 0;     // from the starting write, as the capture counts
    std::size_t inTick = 0;  // writes of its tick before it, all of them
    // The register's first write since power-on: DOSBox compares it with
    // whatever its uninitialised copy of the register holds, and may drop it.
    bool first = false;
    uint16_t reg = 0;
    uint8_t value = 0;
};

// DOSBox's capture starts at the first key-on (or rhythm note): first the
// registers it has cached, then that write. After it, it keeps each write
// to a register it maps that changes the register's value.
bool startsCapture(uint16_t reg, uint8_t value) {
    return (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20) != 0) || (reg == 0xBD && (value & 0x3F) > 0x20);
}

struct Expected {
    std::array<int, 256> registersAtStart{};  // -1: never written
    std::vector<ExpectedWrite> writes;         // from the starting write on
};

Expected asDosboxCaptures(const std::vector<testing_support::VgmWrite>& writes,
                          const std::vector<uint16_t>& mappedRegisters) {
    Expected expected;
    expected.registersAtStart.fill(-1);
    std::array<int, 256> registers{};
    registers.fill(-1);
    double startMs = -1;
    std::size_t startInTick = 0;
    std::size_t inTick = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const testing_support::VgmWrite& write = writes[i];
        inTick = i > 0 && writes[i - 1].sample == write.sample ? inTick + 1 : 0;
        const double timeMs = static_cast<double>(write.sample) * 1000.0 / 44'100.0;
        if (startMs < 0 && startsCapture(write.reg, write.value)) {
            startMs = timeMs;
            startInTick = inTick;
            expected.registersAtStart = registers;
            expected.writes.push_back({0, inTick, false, write.reg, write.value});
        } else if (startMs >= 0 &&
                   std::find(mappedRegisters.begin(), mappedRegisters.end(), write.reg) != mappedRegisters.end() &&
                   registers[write.reg] != write.value) {
            const double cost = (static_cast<double>(inTick) - static_cast<double>(startInTick)) * kWriteCostMs;
            expected.writes.push_back(
                {timeMs - startMs + cost, inTick, registers[write.reg] < 0, write.reg, write.value});
        }
        registers[write.reg] = write.value;
    }
    return expected;
}

using testing_support::readBytes;

struct DosSong {
    std::string name;     // a fixture song's file, or the name of one the tests make
    bool madeByTheTests;  // testing_support::programChangesSong()
};

void PrintTo(const DosSong& song, std::ostream* out) { *out << song.name; }

class DosDriver : public ::testing::TestWithParam<DosSong> {};

TEST_P(DosDriver, WritesWhatTheEmulatedDriverWritesTickForTick) {
    if (!GetParam().madeByTheTests) {
        TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    }
    const std::string song = GetParam().name;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("textshow-dos-song-" + song + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path songFile =
        GetParam().madeByTheTests ? folder / (song + ".cmf") : testing_support::driverFixture(song);
    if (GetParam().madeByTheTests) {
        const std::vector<uint8_t> bytes = testing_support::programChangesSong();
        std::ofstream(songFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const auto built = runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --target dos --screen " +
                                  TEXTSHOW_ART_FIXTURES_DIR + "/endoom.bin --song " + songFile.string() +
                                  " --open none --reveal none --close none -o " + (folder / "SHOW.EXE").string() +
                                  " --block-out " + (folder / "block.bin").string());
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const auto emulated = runCommand(std::string(TEXTSHOW_EXECUTABLE) + " --display none --block " +
                                     (folder / "block.bin").string() + " --keys enter@wait+10 --vgm " +
                                     (folder / "emulated.vgm").string());
    ASSERT_EQ(emulated.exitCode, 0) << emulated.output;
    testing_support::VgmLog log;
    std::string error;
    ASSERT_TRUE(testing_support::readVgmLog((folder / "emulated.vgm").string(), log, error)) << error;

    DosboxSession dosbox("song-" + song);
    dosbox.copyToDrive(TEXTSHOW_DOS_DRIVER, "TEXTFM.COM");
    dosbox.copyToDrive(folder / "SHOW.EXE", "SHOW.EXE");
    dosbox.writeBatch({"pause > NUL", "TEXTFM.COM > NUL", "SHOW.EXE"});
    ASSERT_TRUE(dosbox.start(error)) << error;
    std::this_thread::sleep_for(1s);
    dosbox.pressKeys({"alt", "F2"});  // raw OPL capture on (tests/dos/dosbox.map)
    dosbox.pressKeys({"Return"});     // past the pause
    std::this_thread::sleep_for(std::chrono::milliseconds(kComparedMs) + 6s);
    dosbox.pressKeys({"Return"});
    ASSERT_TRUE(dosbox.waitForExit(60s)) << "the presentation did not end";

    const std::vector<std::filesystem::path> captures = dosbox.capturedFiles(".dro");
    ASSERT_EQ(captures.size(), 1u) << dosbox.log();
    const std::vector<uint8_t> dro = readBytes(captures.front());
    std::vector<DroWrite> theirs;
    ASSERT_TRUE(testing_support::parseDro(dro, theirs, error)) << error;
    std::vector<uint16_t> mapped;
    for (std::size_t i = 0; i < dro[25]; ++i) {
        mapped.push_back(dro[26 + i]);
    }
    const Expected ours = asDosboxCaptures(log.writes, mapped);

    // DOSBox's cache of the registers before the first note: what both
    // drivers wrote must be there (the rest of it is whatever DOSBox's
    // memory held).
    const auto start = std::find_if(theirs.begin(), theirs.end(),
                                    [](const DroWrite& write) { return startsCapture(write.reg, write.value); });
    ASSERT_NE(start, theirs.end());
    for (auto cached = theirs.begin(); cached != start; ++cached) {
        const bool timer = cached->reg >= 0x02 && cached->reg <= 0x04;  // DOSBox keeps no copy of these
        if (cached->reg < 0x100 && !timer && ours.registersAtStart[cached->reg] >= 0) {
            EXPECT_EQ(cached->value, ours.registersAtStart[cached->reg]) << "register " << cached->reg;
        }
    }
    const std::vector<DroWrite> captured(start, theirs.end());
    std::size_t compared = 0;
    std::size_t actualIndex = 0;
    for (; compared < ours.writes.size() && ours.writes[compared].timeMs < kComparedMs; ++compared) {
        const ExpectedWrite& expected = ours.writes[compared];
        ASSERT_LT(actualIndex, captured.size()) << "DOSBox's capture ends first";
        const DroWrite& actual = captured[actualIndex];
        if (expected.first && (actual.reg != expected.reg || actual.value != expected.value)) {
            continue;
        }
        ASSERT_EQ(actual.reg, expected.reg) << "write " << compared << " at " << expected.timeMs << " ms";
        ASSERT_EQ(actual.value, expected.value) << "write " << compared << " to register " << expected.reg;
        // The capture's milliseconds, and the write cost's own spread.
        const double slack = 1.5 + 0.01 * static_cast<double>(expected.inTick + ours.writes.front().inTick);
        ASSERT_NEAR(static_cast<double>(actual.timeMs), expected.timeMs, slack) << "write " << compared;
        ++actualIndex;
    }
    EXPECT_GT(actualIndex, 50u);
    std::printf("%zu writes alike over the song's first %llu ms\n", actualIndex,
                static_cast<unsigned long long>(kComparedMs));
    if (!HasFailure()) {
        std::filesystem::remove_all(folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, DosDriver,
                         ::testing::Values(DosSong{"01.cmf", false}, DosSong{"15.cmf", false},
                                           DosSong{"VOLTEST.CMF", false}, DosSong{"FUNKY.CMF", false},
                                           DosSong{"ProgramChanges", true}),
                         [](const ::testing::TestParamInfo<DosSong>& param) {
                             return param.param.name.substr(0, param.param.name.find('.'));
                         });

}  // namespace
