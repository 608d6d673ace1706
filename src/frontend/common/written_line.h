#pragma once

// The one line a program ends a headless run with on a terminal: what it
// wrote, each file with its size, and the run's length ("textshow: wrote
// a.png (4,093 bytes), a.wav (2,207,328 bytes); 11.1 s emulated, 777
// frames").

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// "PATH (N bytes)"; the path alone when it cannot be read.
std::string fileWithSize(const std::string& path);

// Writes the line on standard error; `written` holds its items as they are
// to be shown.
void reportWritten(const std::string& program, const std::vector<std::string>& written, double emulatedSeconds,
                   uint64_t frames);

}  // namespace frontend
