// textshow-author midi2cmf: a Standard MIDI File converted to a CMF song.

#include <cstdio>
#include <string>
#include <vector>

#include "author/commands/commands.h"
#include "author/songs/midi_to_cmf.h"
#include "common/atomic_file.h"

namespace author {

// Converts first and writes second, so a song that cannot be converted leaves the output path
// untouched. A failed conversion returns kExitInput, a failed write kExitOutput.
int runMidiToCmf(const MidiRequest& request) {
    const std::string& inputPath = request.inputPath;
    const std::string& outputPath = request.outputPath;
    const MidiConversionOptions& options = request.options;
    const std::string& bankPath = request.bankPath;
    MidiConversion conversion;
    std::string error;
    if (!convertMidiFile(inputPath, bankPath, options, conversion, error)) {
        reportError(error);
        return kExitInput;
    }
    // Warnings come before the write, so they are shown even when the output then fails.
    reportWarnings(conversion.warnings);
    if (!common::writeFileAtomically(outputPath, conversion.cmf, error)) {
        reportError(error);
        return kExitOutput;
    }
    // The length is held in microseconds and printed in seconds: 2500000 comes out as 2.500 s.
    std::printf("%s: %zu bytes, %zu instruments, %.3f s, %u ticks a second (every event within %u us of its MIDI "
                "time)\n",
                outputPath.c_str(), conversion.cmf.size(), conversion.instrumentCount,
                static_cast<double>(conversion.lengthUs) / 1e6, static_cast<unsigned>(conversion.ticksPerSecond),
                static_cast<unsigned>(conversion.worstErrorUs));
    return 0;
}

}  // namespace author
