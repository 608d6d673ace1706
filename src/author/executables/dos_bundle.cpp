/*
 * Checks and capitalises DOS 8.3 file names and builds the text of the batch file that starts a
 * presentation.
 */
#include "author/executables/dos_bundle.h"

#include <cctype>
#include <string_view>

namespace author {
namespace {

// The punctuation FAT allows in a short name besides letters and digits.
constexpr std::string_view kShortNamePunctuation = "!#$%&'()-@^_`{}~";

bool isShortNameCharacter(char character) {
    const auto byte = static_cast<unsigned char>(character);
    return std::isalnum(byte) != 0 || kShortNamePunctuation.find(character) != std::string_view::npos;
}

}  // namespace

std::string dosUpperCase(std::string name) {
    for (char& character : name) {
        // toupper is undefined for negative values, which a plain char above 127 may be, hence the
        // cast.
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return name;
}

bool isDosShortName(const std::string& fileName, const std::string& extension) {
    const std::size_t dot = fileName.find('.');
    // The first dot decides: "ALOVE.EXE" has it at 5 and passes for "exe", while "A.B.EXE"
    // compares "B.EXE" with "EXE" and fails. The extension is given without its dot.
    if (dot == std::string::npos || dot == 0 || dot > 8 ||
        dosUpperCase(fileName.substr(dot + 1)) != dosUpperCase(extension)) {
        return false;
    }
    for (std::size_t i = 0; i < dot; ++i) {
        if (!isShortNameCharacter(fileName[i])) {
            return false;
        }
    }
    return true;
}

std::string dosBatchText(const std::string& programName) {
    const std::string upper = dosUpperCase(programName);
    // "alove.exe" gives the stem ALOVE; a name without a dot is kept whole.
    const std::string stem = upper.substr(0, upper.find('.'));
    return "@echo off\r\n"
           "rem " + stem + ": a textshow presentation. TEXTFM.COM, its FM music driver,\r\n"
           "rem stays resident (loaded already, it says so and is kept).\r\n" +
           std::string(kDosDriverName) + "\r\n" + upper + "\r\n";
}

}  // namespace author
