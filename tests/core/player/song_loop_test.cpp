/*
 * Plays a whole presentation with a two-second song and checks whether the song starts again while
 * the wait for Enter lasts nine. play() patches the song and options into a copy of the block,
 * adds an extension that may carry the repeat flag, and runs the program to its exit. Two logs are
 * read afterwards: the recorder's driver calls give the times the song was started, and oplWrites
 * shows whether notes were struck.
 */
#include "core/player/song_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/player_program.h"
#include "common/block_assembly.h"
#include "core/block/block.h"
#include "formats/music_driver_interface.h"
#include "support/cmf_song.h"
#include "support/player_fixture.h"
#include "support/tall_screens.h"

namespace {

using testing_support::PlayerTest;
using testing_support::RecordedEvent;

// A song of one note a second for two seconds, at 96 ticks a second.
std::vector<uint8_t> twoSecondSong() {
    // Each event begins with its delay in ticks: 0x60 is 96, one second at this rate, and two such
    // delays make the song two seconds long.
    const std::vector<uint8_t> music = {
        0x00, 0x90, 0x3C, 0x7F,  // note on at once
        0x60, 0x80, 0x3C, 0x00,  // off a second later
        0x00, 0x90, 0x40, 0x7F,  // the next note
        0x60, 0x80, 0x40, 0x00,  // off at two seconds
        0x00, 0xFF, 0x2F, 0x00,  // the end
    };
    return testing_support::oneInstrumentSong(music, 96);
}

// The whole presentation with that song, Enter 9 seconds into the wait; an
// extension (or none) beside the block.
class SongLoopTest : public PlayerTest {
protected:
    SongLoopTest() { machine.addObserver(&oplWrites); }

    void play(const std::vector<uint8_t>& extension, uint8_t promptRow) {
        auto block = testing_support::builtInBlock();
        const std::vector<uint8_t> song = twoSecondSong();
        std::copy(song.begin(), song.end(), block.begin() + core::kMusicAreaOffset);
        block[core::kOptionsOffset + core::kOpenEffectIndex] = 0;
        block[core::kOptionsOffset + core::kRevealEffectIndex] = 0;
        block[core::kOptionsOffset + core::kCloseEffectIndex] = 0;
        block[core::kOptionsOffset + core::kPromptRowIndex] = promptRow;
        useBlock(block);
        pressEnterAfterFirstKeyboardRead(9'000'000'000);
        extension_ = extension;
        pc::ProgramImage program = app::playerProgram();
        program.extension = extension_;
        // A fatal assertion needs a function that returns void, and it leaves only play(); the
        // calling test goes on.
        ASSERT_EQ(machine.run(program).exitCode, 0);
    }

    // The times the player told the driver to play the song.
    std::vector<uint64_t> playMusicTimes() const {
        std::vector<uint64_t> times;
        for (const RecordedEvent& event : recorder.interrupts(0x80)) {
            if (event.registers.bx == static_cast<uint16_t>(formats::driver::DriverFunction::PlayMusic)) {
                times.push_back(event.timeNs);
            }
        }
        return times;
    }

    // Key-on writes (0xB0-0xB8 with bit 5 set) after a time.
    int keyOnsAfter(uint64_t timeNs) const {
        // There is one such register for each of the nine OPL2 channels; a write with bit 5 clear
        // lets the note go and is not counted.
        return static_cast<int>(std::count_if(oplWrites.writes.begin(), oplWrites.writes.end(), [&](const Write& w) {
            return w.timeNs > timeNs && w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) != 0;
        }));
    }

    struct Write {
        uint64_t timeNs;
        uint8_t reg;
        uint8_t value;
    };
    struct OplWrites : pc::MachineObserver {
        void onOplWrite(uint64_t timeNs, uint8_t reg, uint8_t value) override { writes.push_back({timeNs, reg, value}); }
        std::vector<Write> writes;
    } oplWrites;
    std::vector<uint8_t> extension_;
};

// An extension with the repeat flag set; without cells it carries the flag but no tall screen.
std::vector<uint8_t> loopingExtension(std::vector<uint8_t> cells = {}) {
    std::vector<uint8_t> extension;
    std::string error;
    EXPECT_TRUE(common::buildExtension({cells, 0, true, {}}, extension, error)) << error;
    return extension;
}

TEST_F(SongLoopTest, WithoutTheFlagTheSongPlaysOnceAndTheWaitIsSilentAfter) {
    play({}, 12);
    ASSERT_EQ(playMusicTimes().size(), 1u);
    // 2.1 s is a tenth of a second past the song's end, with most of the wait still to come, so a
    // restart would be caught.
    EXPECT_EQ(keyOnsAfter(playMusicTimes()[0] + 2'100'000'000), 0);
}

struct LoopCase {
    std::string name;
    bool tall = false;
    uint8_t promptRow = 0;
};

// GoogleTest finds this by the argument's type and prints a failing case by name instead of as raw
// bytes.
void PrintTo(const LoopCase& loop, std::ostream* out) { *out << loop.name; }

class SongLoopCases : public SongLoopTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(SongLoopCases, TheFlagStartsTheSongAgainWithinATickOfItsEnd) {
    std::vector<uint8_t> tall;
    if (GetParam().tall) {
        for (uint16_t row = 0; row < 40; ++row) {
            const std::vector<uint8_t> cells = testing_support::tallScreenRow(row);
            tall.insert(tall.end(), cells.begin(), cells.end());
        }
    }
    play(loopingExtension(tall), GetParam().promptRow);
    const std::vector<uint64_t> starts = playMusicTimes();
    // The wait is 9 s and the song 2: it starts four times more.
    ASSERT_GE(starts.size(), 5u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const uint64_t period = starts[i] - starts[i - 1];
        EXPECT_GE(period, 2'000'000'000u) << "start " << i;
        // Two ticks are 20.8 ms, so even with four late starts the fifth comes no later than 8.083
        // s after the first.
        EXPECT_LE(period, 2'000'000'000u + 1'000'000'000u / 96 * 2) << "start " << i << ": a gap of a tick at most";
    }
    EXPECT_GT(keyOnsAfter(starts[0] + 6'000'000'000), 0) << "still sounding after three of its lengths";
}

// Row 0 draws no prompt line, so the song has to restart in three kinds of wait: with a prompt,
// without one, and over a tall screen. The names become part of the test names, which allow only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Waits, SongLoopCases,
                         ::testing::Values(LoopCase{"prompt", false, 12}, LoopCase{"noPrompt", false, 0},
                                           LoopCase{"tallScreen", true, 12}),
                         [](const ::testing::TestParamInfo<LoopCase>& param) { return param.param.name; });

}  // namespace
