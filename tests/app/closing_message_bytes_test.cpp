// The closing message is stored masked in every built player, and the
// masked bytes are what it shows: no player holds the plain text, and a
// player whose masked bytes are patched shows the patched message.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/closing_message_text.h"
#include "support/file_contents.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

using testing_support::kClosingMessage;
using testing_support::maskedText;
using testing_support::readText;

// The players this build makes, and the closing message's code as the
// release build's optimiser makes it.
std::vector<fs::path> builtPlayers() {
    std::vector<fs::path> players = {TEXTSHOW_EXECUTABLE, TEXTSHOW_OPTIMISED_CLOSING_MESSAGE};
#ifdef TEXTSHOW_DOS_PLAYER
    players.emplace_back(TEXTSHOW_DOS_PLAYER);
#endif
    return players;
}

TEST(ClosingMessageBytes, EveryBuiltPlayerHoldsTheMaskedFormOnly) {
    for (const fs::path& player : builtPlayers()) {
        const std::string bytes = readText(player);
        ASSERT_GT(bytes.size(), 1'000u) << player;
        EXPECT_EQ(bytes.find("Thank you for watching"), std::string::npos) << player << " holds the plain text";
        EXPECT_NE(bytes.find(maskedText(kClosingMessage)), std::string::npos) << player << " lacks the masked text";
    }
}

// The frame hashes of a run, in order, from its trace.
std::vector<std::string> frameHashes(const fs::path& trace) {
    std::vector<std::string> hashes;
    std::ifstream file(trace);
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t at = line.find("\"hash\":\"");
        if (line.find("\"ev\":\"frame\"") != std::string::npos && at != std::string::npos) {
            hashes.push_back(line.substr(at + 8, 16));
        }
    }
    return hashes;
}

TEST(ClosingMessageBytes, APatchedPlayerShowsThePatchedMessage) {
    const fs::path folder = fs::temp_directory_path() / ("textshow-closing-bytes-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::string bytes = readText(TEXTSHOW_EXECUTABLE);
    const std::size_t at = bytes.find(maskedText(kClosingMessage));
    ASSERT_NE(at, std::string::npos);
    std::string patched = kClosingMessage;
    patched[0] = 'X';
    bytes.replace(at, patched.size(), maskedText(patched));
    const fs::path copy = folder / "patched";
    std::ofstream(copy, std::ios::binary) << bytes;
    fs::permissions(copy, fs::status(TEXTSHOW_EXECUTABLE).permissions());

    const auto run = [&](const fs::path& player, const std::string& trace) {
        return testing_support::runCommand(player.string() + " --display none --keys enter@wait+0.5 --trace " +
                                           (folder / trace).string());
    };
    ASSERT_EQ(run(TEXTSHOW_EXECUTABLE, "plain.jsonl").exitCode, 0);
    ASSERT_EQ(run(copy, "patched.jsonl").exitCode, 0);
    const std::vector<std::string> plain = frameHashes(folder / "plain.jsonl");
    const std::vector<std::string> changed = frameHashes(folder / "patched.jsonl");
    ASSERT_EQ(plain.size(), changed.size());
    // The same presentation until the message's first letter comes in.
    std::size_t firstDifference = 0;
    while (firstDifference < plain.size() && plain[firstDifference] == changed[firstDifference]) {
        ++firstDifference;
    }
    EXPECT_LT(firstDifference, plain.size()) << "the patched message shows nowhere";
    EXPECT_GT(firstDifference, plain.size() - 130) << "only the closing message's frames differ";
    fs::remove_all(folder);
}

}  // namespace
