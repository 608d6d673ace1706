// After the DOS player has exited, with TEXTFM still resident, the chip is
// silent: a wave capture of DOSBox at the DOS prompt holds no music, for the
// built-in presentation and for a song that holds a chord when Enter stops it.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "dos/dosbox_session.h"
#include "support/cmf_song.h"
#include "support/run_command.h"

namespace {

using namespace std::chrono_literals;
using testing_support::DosboxSession;
using testing_support::runCommand;

// A chord of three notes struck at once and held for about two days, on an
// instrument that sustains while keyed on.
std::vector<uint8_t> heldChordSong() {
    return testing_support::oneInstrumentSong({0x00, 0x90, 60, 100, 0x00, 0x91, 64, 100, 0x00, 0x92, 67, 100, 0x8F,
                                               0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00},
                                              96, testing_support::kSustainingInstrument);
}

// The root mean square of a WAV file's 16-bit samples (0 for no samples).
double rmsOfWave(const std::filesystem::path& path, std::size_t& samples) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    samples = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            size |= static_cast<uint32_t>(bytes[at + 4 + i]) << (8 * i);
        }
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            double sum = 0;
            const std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + size);
            for (std::size_t i = at + 8; i + 1 < end; i += 2) {
                const auto sample = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
                sum += static_cast<double>(sample) * sample;
                ++samples;
            }
            return samples == 0 ? 0 : std::sqrt(sum / static_cast<double>(samples));
        }
        at += 8 + size + (size & 1);
    }
    return 0;
}

struct SilenceCase {
    const char* name;
    bool heldChord;  // the held chord; else the built-in presentation
};

class DosSilence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(DosSilence, NoMusicAtThePromptAfterThePlayerExits) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string("textshow-dos-silence-") + GetParam().name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::path show = TEXTSHOW_DOS_PLAYER;
    if (GetParam().heldChord) {
        const std::vector<uint8_t> song = heldChordSong();
        std::ofstream(folder / "held.cmf", std::ios::binary)
            .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
        show = folder / "SHOW.EXE";
        const auto built = runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --target dos --screen " +
                                      TEXTSHOW_ART_FIXTURES_DIR + "/endoom.bin --song " +
                                      (folder / "held.cmf").string() +
                                      " --open none --reveal none --close none -o " + show.string());
        ASSERT_EQ(built.exitCode, 0) << built.output;
    }

    DosboxSession dosbox(std::string("silence-") + GetParam().name);
    dosbox.copyToDrive(TEXTSHOW_DOS_DRIVER, "TEXTFM.COM");
    dosbox.copyToDrive(show, "SHOW.EXE");
    dosbox.writeBatchThatHoldsAtTheEnd({"TEXTFM.COM > NUL", "SHOW.EXE"});
    std::string error;
    ASSERT_TRUE(dosbox.start(error)) << error;
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(dosbox.pressReturnUntilDone(1s, 60s)) << "the player did not exit\n" << dosbox.log();
    // The player stops the music as it exits; the notes it keyed off die
    // away within a second or two (the release of their envelopes). Then
    // two seconds of the prompt.
    std::this_thread::sleep_for(3s);
    dosbox.pressKeys({"ctrl", "F6"});  // wave capture on (tests/dos/dosbox.map)
    std::this_thread::sleep_for(2s);
    dosbox.pressKeys({"ctrl", "F6"});
    std::this_thread::sleep_for(500ms);  // the file closed
    ASSERT_TRUE(dosbox.running()) << "DOSBox ended before the capture\n" << dosbox.log();

    const std::vector<std::filesystem::path> waves = dosbox.capturedFiles(".wav");
    ASSERT_EQ(waves.size(), 1u) << dosbox.log();
    std::size_t samples = 0;
    const double rms = rmsOfWave(waves.front(), samples);
    EXPECT_GT(samples, 49'716u) << "the capture holds less than a second";
    EXPECT_LT(rms, 20.0) << "a note sounds at the DOS prompt";
    std::printf("RMS %.1f over %zu samples at the prompt\n", rms, samples);
    if (!HasFailure()) {
        std::filesystem::remove_all(folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, DosSilence,
                         ::testing::Values(SilenceCase{"BuiltIn", false}, SilenceCase{"HeldChord", true}),
                         [](const ::testing::TestParamInfo<SilenceCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
