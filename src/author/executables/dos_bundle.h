#pragma once

// What a DOS copy of a presentation needs beside it to play as made: the
// resident FM driver (TEXTFM.COM, without which the player runs silent) and
// a batch file of the program's own name that loads the driver and runs the
// presentation, all under DOS's 8.3 names.

#include <cstdint>
#include <string>
#include <vector>

namespace author {

inline constexpr const char* kDosDriverName = "TEXTFM.COM";

// A name as DOS keeps it: in capitals (ASCII letters only).
std::string dosUpperCase(std::string name);

// True for a name DOS keeps as it is: 1-8 characters, a dot, then
// `extension` (any case), each character one that FAT's short names allow.
bool isDosShortName(const std::string& fileName, const std::string& extension);

// The batch file that loads the driver and runs `programName` (an 8.3 name,
// "ALOVE.EXE"): DOS's CR LF lines. A driver already loaded says so and
// stays; the presentation plays through it either way.
std::string dosBatchText(const std::string& programName);

}  // namespace author
