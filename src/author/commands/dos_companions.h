#pragma once

// The files a DOS copy is sent with: TEXTFM.COM beside the .EXE (without
// it the copy plays silent), NAME.BAT that loads it and runs the copy, and
// on request the three in one zip.

#include <cstdint>
#include <string>
#include <vector>

namespace author {

// Why `programPath` cannot be a DOS copy's name (empty when it can): DOS
// runs only 8.3 names, so NAME.EXE with at most 8 characters of NAME.
std::string dosProgramNameProblem(const std::string& programPath);

// Reads the driver that goes beside the copies made from `dosTemplatePath`.
bool readDosDriver(const std::string& dosTemplatePath, std::vector<uint8_t>& driver, std::string& error);

// Writes the driver and the batch file beside the DOS copy at
// `programPath`, and with `zipPath` the three in one zip; `written` gets a
// line's worth of what was written.
bool writeDosCompanions(const std::string& programPath, const std::vector<uint8_t>& driver,
                        const std::string& zipPath, std::string& written, std::string& error);

}  // namespace author
