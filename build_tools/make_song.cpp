// make_song SCORE -o SONG.cmf
//
// Translates a song score (see song_score.h) into a CMF file for the FM music
// driver, and says how long and how large the song is.

#include <stdio.h>

#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "file_io.h"
#include "song_score.h"

namespace {

constexpr std::string_view kTool = "make_song";
constexpr std::string_view kUsage = "make_song SCORE -o SONG.cmf";

// "1:36.5" for 96.5 seconds.
std::string describeLength(uint32_t ticks) {
    // Adding half the divisor rounds to the nearest tenth. Rounding comes before the split into
    // fields so that a carry reaches the minutes: 59.96 seconds become 600 tenths and print as
    // "1:00.0", not "0:60.0". The product ticks * 10 must fit in 32 bits.
    const uint32_t tenths = (ticks * 10 + assets::kCmfClockTicksPerSecond / 2) / assets::kCmfClockTicksPerSecond;
    char text[32];
    // For 965 tenths the fields are 965 / 600 = 1, 96 % 60 = 36 and 965 % 10 = 5. Minutes are not
    // folded into hours, so an hour prints as "60:00.0".
    snprintf(text, sizeof text, "%u:%02u.%u", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    assets::CommandLine commandLine;
    std::string error;
    if (!assets::parseCommandLine(assets::argumentsOf(argc, argv), {{"-o"}, {}}, commandLine, error)) {
        return assets::reportUsageError(kTool, kUsage, error);
    }
    if (commandLine.positional.size() != 1 || !commandLine.value("-o")) {
        return assets::reportUsageError(kTool, kUsage, "expected one score and -o");
    }
    const std::string scorePath = commandLine.positional[0];
    const std::string outputPath = *commandLine.value("-o");

    std::vector<uint8_t> source;
    if (!assets::readFile(scorePath, source, error)) {
        return assets::reportFailure(kTool, error);
    }
    const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
    assets::Score score;
    // The path is added to a parse error here, because parseScore receives only the text.
    if (!assets::parseScore(text, score, error)) {
        return assets::reportFailure(kTool, scorePath + ": " + error);
    }
    const std::vector<uint8_t> cmf = assets::buildCmf(score);
    if (!assets::writeFileAtomically(outputPath, cmf, error)) {
        return assets::reportFailure(kTool, error);
    }
    // The note comes after the write, so it appears only once the output is in place. The size is
    // that of the finished CMF data, while the length and note count come from the score.
    assets::reportNote(kTool, outputPath + ": \"" + score.title + "\", " + std::to_string(cmf.size()) + " bytes, " +
                                  describeLength(score.lengthTicks) + " long, " + std::to_string(score.notes.size()) +
                                  " notes");
    return 0;
}
