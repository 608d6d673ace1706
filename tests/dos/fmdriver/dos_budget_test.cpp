// A song that asks the driver for more than the chip can take does not hold
// the DOS machine: with TEXTFM playing 29,656 bytes of rhythm-mode switches
// (137 OPL writes each, every one at delta 0), the player still answers
// Enter and exits within seconds.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "support/cmf_song.h"
#include "support/run_command.h"

namespace {

using namespace std::chrono_literals;
using testing_support::DosboxSession;
using testing_support::runCommand;

std::vector<uint8_t> rhythmSwitchesSong() {
    std::vector<uint8_t> music = testing_support::rhythmSwitchesMusic();
    for (const uint8_t byte : std::array<uint8_t, 4>{0x00, 0xFF, 0x2F, 0x00}) {
        music.push_back(byte);
    }
    return testing_support::oneInstrumentSong(music);
}

TEST(DosDriverBudget, AHostileSongDoesNotHoldTheMachine) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("textshow-dos-budget-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> song = rhythmSwitchesSong();
    std::ofstream(folder / "switches.cmf", std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    const auto built = runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --target dos --screen " +
                                  TEXTSHOW_ART_FIXTURES_DIR + "/endoom.bin --song " +
                                  (folder / "switches.cmf").string() +
                                  " --open none --reveal none --close none -o " + (folder / "SHOW.EXE").string());
    ASSERT_EQ(built.exitCode, 0) << built.output;

    DosboxSession dosbox("budget");
    dosbox.copyToDrive(TEXTSHOW_DOS_DRIVER, "TEXTFM.COM");
    dosbox.copyToDrive(folder / "SHOW.EXE", "SHOW.EXE");
    dosbox.writeBatchThatHoldsAtTheEnd({"TEXTFM.COM > NUL", "SHOW.EXE"});
    std::string error;
    ASSERT_TRUE(dosbox.start(error)) << error;
    // Enter every half second from the start: a normal song's presentation
    // exits within a few presses of its wait.
    const auto start = std::chrono::steady_clock::now();
    const bool exited = dosbox.pressReturnUntilDone(400ms, 40s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(exited) << "the player did not exit within 40 s\n" << dosbox.log();
    EXPECT_LT(seconds, 12.0);
    std::printf("the player exited %.1f s after DOSBox started\n", seconds);
    if (!HasFailure()) {
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
