// make_song SCORE -o SONG.cmf
//
// Translates a song score (see song_score/score_parser.h) into a CMF file
// for the FM music driver, and says how long and how large the song is.

#include <stdio.h>

#include <string>
#include <string_view>
#include <vector>

#include "build_tools/generator_main.h"
#include "build_tools/song_score/score_cmf.h"
#include "build_tools/song_score/score_parser.h"
#include "common/atomic_file.h"

namespace {

// "1:36.5" for 96.5 seconds.
std::string describeLength(uint32_t ticks) {
    constexpr uint32_t kRate = build_tools::kCmfClockTicksPerSecond;
    // Adding half the rate before dividing rounds to the nearest tenth: 200 ticks give (2000 + 48)
    // / 96 = 21 tenths, shown as 0:02.1.
    const uint32_t tenths = (ticks * 10 + kRate / 2) / kRate;
    char text[32];
    // A minute is 600 tenths; 965 tenths split into 1 minute, then 96 % 60 = 36 seconds, then 5
    // tenths.
    snprintf(text, sizeof text, "%u:%02u.%u", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    build_tools::Generator tool("make_song", "make_song SCORE -o SONG.cmf");
    build_tools::InputAndOutput paths;
    tool.takeInputAndOutput(paths, "the song score", "the CMF song to write");
    if (const std::optional<int> status = tool.readCommandLine(argc, argv)) {
        return *status;
    }

    std::string error;
    std::vector<uint8_t> source;
    if (!tool.readInput(paths.inputPath, source, error)) {
        return tool.fail(error);
    }
    // Views the bytes in source, which has to outlive the parse.
    const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
    build_tools::Score score;
    if (!build_tools::parseScore(text, score, error)) {
        // The path is added here because parseScore is given the text alone, with no file name.
        return tool.fail(paths.inputPath + ": " + error);
    }
    const std::vector<uint8_t> cmf = build_tools::buildCmf(score);
    if (!common::writeFileAtomically(paths.outputPath, cmf, error)) {
        return tool.fail(error);
    }
    // Comes after the write, so the summary appears only for a song that was written; like the
    // errors it goes to stderr.
    tool.note(paths.outputPath + ": \"" + score.title + "\", " + std::to_string(cmf.size()) + " bytes, " +
              describeLength(score.lengthTicks) + " long, " + std::to_string(score.notes.size()) + " notes");
    return 0;
}
