// textshow's live displays from the command line, under an X server of
// their own with SDL's dummy sound driver.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/file_contents.h"
#include "support/run_command.h"

namespace {

using testing_support::runCommand;
using testing_support::readText;

// The sound queued in a window run is the headless run's sound, sample for
// sample, for the same key script: the live clock only paces the machine.
TEST(LiveCommand, TheSoundQueuedInAWindowRunIsTheHeadlessSound) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("textshow-live-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string textshow = TEXTSHOW_EXECUTABLE;
    const auto live = runCommand("SDL_AUDIODRIVER=dummy " + textshow +
                                 " --display window --keys enter@wait+0.5 --stats --wav " +
                                 (folder / "live.wav").string());
    ASSERT_EQ(live.exitCode, 0) << live.output;
    const auto headless = runCommand(textshow + " --display none --keys enter@wait+0.5 --wav " +
                                     (folder / "headless.wav").string());
    ASSERT_EQ(headless.exitCode, 0) << headless.output;

    const std::string liveWav = readText(folder / "live.wav");
    const std::string headlessWav = readText(folder / "headless.wav");
    ASSERT_GT(headlessWav.size(), 44u);
    EXPECT_TRUE(liveWav == headlessWav);

    const std::size_t report = live.output.find("sound: ");
    ASSERT_NE(report, std::string::npos) << live.output;
    std::size_t digits = 0;
    const unsigned long long queued = std::stoull(live.output.substr(report + 7), &digits);
    EXPECT_EQ(live.output.compare(report + 7 + digits, 25, " frames queued, 0 dropped"), 0) << live.output;
    EXPECT_EQ(queued, (headlessWav.size() - 44) / 4);
    std::filesystem::remove_all(folder);
}

TEST(LiveCommand, NoDisplayOptionPlaysInTheWindow) {
    const auto result = runCommand("SDL_AUDIODRIVER=dummy " + std::string(TEXTSHOW_EXECUTABLE) +
                                   " --keys enter@wait+0.2 --mute --stats </dev/null");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("display: window"), std::string::npos) << result.output;
}

}  // namespace
