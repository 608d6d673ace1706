// The WebAssembly build of the player and the emulated PC, run headless
// under node, against the native player: the emulated machine is
// deterministic on every target, so the same block and keys must give the
// same frames (by their hashes in the trace) and the same audio samples.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/closing_message_text.h"
#include "support/file_contents.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> frameLines(const fs::path& trace) {
    std::vector<std::string> lines;
    std::ifstream file(trace);
    for (std::string line; std::getline(file, line);) {
        if (line.find("\"ev\":\"frame\"") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

class WasmPlayerTest : public testing_support::TempFolderTest {
protected:
    WasmPlayerTest() : TempFolderTest("textshow-wasm-") {}

    // Runs `player` headless with `arguments`, writing NAME.wav and NAME.jsonl.
    void run(const std::string& player, const std::string& name, const std::string& arguments) const {
        const testing_support::CommandResult result =
            testing_support::runCommand(player + " --display none " + arguments + " --wav " +
                                        (folder / (name + ".wav")).string() + " --trace " +
                                        (folder / (name + ".jsonl")).string());
        // The end of what it printed: node shows a failing script's line, which is all of it.
        EXPECT_EQ(result.exitCode, 0) << name << ": "
                                      << result.output.substr(result.output.size() - std::min<std::size_t>(
                                                                                          result.output.size(), 2000));
    }
};

TEST_F(WasmPlayerTest, PlaysAsTheNativePlayerDoesFrameForFrameAndSampleForSample) {
    const std::string block = (folder / "block.bin").string();
    const testing_support::CommandResult built = testing_support::runCommand(
        std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --screen " + TEXTSHOW_ART_FIXTURES_DIR +
        "/bs-alove.xb --song " + TEXTSHOW_BUILTIN_SONG_CMF + " --open fold --reveal unfold --close dissolve --prompt-row 12 --block-out " + block);
    ASSERT_EQ(built.exitCode, 0) << built.output;

    const struct Case {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"the built-in presentation", "--keys enter@wait+1"},
        {"through the Woody emulator, with keypad Enter", "--keys kpenter@wait+2 --opl woody"},
        {"an XBin screen, its font and a song, through MAME's emulator",
         "--block " + block + " --keys enter@wait+1 --opl mame"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        run(TEXTSHOW_EXECUTABLE, "native", test.arguments);
        run(std::string(TEXTSHOW_NODE) + " " + TEXTSHOW_NODE_PLAYER, "wasm", test.arguments);

        const std::vector<std::string> nativeFrames = frameLines(folder / "native.jsonl");
        EXPECT_GT(nativeFrames.size(), 200u);
        EXPECT_EQ(frameLines(folder / "wasm.jsonl"), nativeFrames);
        const std::vector<uint8_t> nativeAudio = testing_support::readBytes(folder / "native.wav");
        EXPECT_GT(nativeAudio.size(), 500'000u);
        EXPECT_TRUE(testing_support::readBytes(folder / "wasm.wav") == nativeAudio);
    }
}

TEST_F(WasmPlayerTest, RefusesAWindowItCannotOpen) {
    const testing_support::CommandResult result =
        testing_support::runCommand(std::string(TEXTSHOW_NODE) + " " + TEXTSHOW_NODE_PLAYER + " --display window");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find("headless only"), std::string::npos) << result.output;
}

}  // namespace

namespace {

// The closing message is stored masked in the WebAssembly modules too (the
// page's and node's): the plain text is in neither.
TEST(WasmModules, HoldTheClosingMessageMaskedOnly) {
    const std::string masked = testing_support::maskedText(testing_support::kClosingMessage);
    const std::filesystem::path nodeModule = std::filesystem::path(TEXTSHOW_NODE_PLAYER).replace_extension(".wasm");
    for (const std::filesystem::path& module : {nodeModule, std::filesystem::path(TEXTSHOW_PAGE_MODULE)}) {
        std::ifstream file(module, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 100'000u) << module;
        EXPECT_EQ(bytes.find("Thank you for watching"), std::string::npos) << module << " holds the plain text";
        EXPECT_NE(bytes.find(masked), std::string::npos) << module << " lacks the masked text";
    }
}

}  // namespace
