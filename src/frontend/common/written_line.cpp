/*
 * Builds the closing summary of a run, with fileWithSize labelling a path with its size and
 * reportWritten joining finished items by commas on standard error.
 */
#include "frontend/common/written_line.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/file_reading.h"
#include "common/printable.h"

namespace frontend {

std::string fileWithSize(const std::string& path) {
    std::error_code code;
    // With an error_code passed in, a failed lookup sets code instead of throwing, so the bare
    // path comes back.
    const uintmax_t bytes = std::filesystem::file_size(path, code);
    return code ? path : path + " (" + common::withThousands(bytes) + " bytes)";
}

void reportWritten(const std::string& program, const std::vector<std::string>& written, double emulatedSeconds,
                   uint64_t frames) {
    std::string line;
    for (const std::string& item : written) {
        line += (line.empty() ? "" : ", ") + item;
    }
    std::fprintf(stderr, "%s: wrote %s; %.1f s emulated, %llu frames\n", program.c_str(),
                 line.empty() ? "nothing" : common::printable(line).c_str(), emulatedSeconds,
                 static_cast<unsigned long long>(frames));
}

}  // namespace frontend
