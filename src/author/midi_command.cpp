// textshow-author midi2cmf: a Standard MIDI File converted to a CMF song.

#include <cstdio>
#include <string>
#include <vector>

#include "author/commands.h"
#include "author/midi_to_cmf.h"
#include "frontend/common/atomic_file.h"

namespace author {

// Parses the options, converts the file in memory and then writes the result, so a bad command
// line or a refused input leaves the output path untouched. The three failure statuses tell these
// stages apart. A repeated option takes its last value, but a second input file is refused.
int runMidiToCmf(const std::vector<std::string>& arguments) {
    std::string inputPath;
    std::string outputPath;
    std::string bankPath;
    MidiConversionOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Checked once for the three options that take a value, so the ++i in the branches below
        // stays inside the list. The value is taken as it stands, even if it starts with a dash.
        if ((argument == "-o" || argument == "--bank" || argument == "--ticks-per-second") && !hasValue) {
            reportError("option " + argument + " needs a value");
            return kExitUsage;
        }
        if (argument == "-o") {
            outputPath = arguments[++i];
        } else if (argument == "--bank") {
            bankPath = arguments[++i];
        } else if (argument == "--ticks-per-second") {
            const std::string& text = arguments[++i];
            // The order matters: only digits, and at most five of them, reach std::stoul, so it
            // can neither throw nor accept a sign. "-5" and "100000" are refused before it is
            // called.
            if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(text) < kMinClockRate || std::stoul(text) > kMaxClockRate) {
                reportError("--ticks-per-second takes a number " + std::to_string(kMinClockRate) + "-" +
                            std::to_string(kMaxClockRate) + ", not \"" + text + "\"");
                return kExitUsage;
            }
            options.ticksPerSecond = static_cast<uint16_t>(std::stoul(text));
        } else if (!argument.empty() && argument[0] == '-') {
            reportError("unknown option \"" + argument + "\" for midi2cmf");
            return kExitUsage;
        } else if (inputPath.empty()) {
            inputPath = argument;
        } else {
            reportError("midi2cmf takes one MIDI file, not also \"" + argument + "\"");
            return kExitUsage;
        }
    }
    if (inputPath.empty() || outputPath.empty()) {
        reportError("usage: midi2cmf IN.mid -o OUT.cmf [--bank FILE] [--ticks-per-second N]");
        return kExitUsage;
    }
    MidiConversion conversion;
    std::string error;
    // bankPath is still empty here if --bank was not given.
    if (!convertMidiFile(inputPath, bankPath, options, conversion, error)) {
        reportError(error);
        return kExitInput;
    }
    // Reported before writing, so the warnings appear even if the output then fails.
    reportWarnings(conversion.warnings);
    if (!frontend::writeFileAtomically(outputPath, conversion.cmf, error)) {
        reportError(error);
        return kExitOutput;
    }
    std::printf("%s: %zu bytes, %zu instruments, %u ticks a second (every event within %u us of its MIDI time)\n",
                outputPath.c_str(), conversion.cmf.size(), conversion.instrumentCount,
                static_cast<unsigned>(conversion.ticksPerSecond), static_cast<unsigned>(conversion.worstErrorUs));
    return 0;
}

}  // namespace author
