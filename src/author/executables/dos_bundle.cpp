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

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The archive's bytes, read back from its source once closed.

}  // namespace

bool isDosShortName(const std::string& fileName, const std::string& extension) {
    const std::size_t dot = fileName.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 ||
        !equalIgnoringCase(std::string_view(fileName).substr(dot + 1), extension)) {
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
    std::string upper;
    for (const char character : programName) {
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(character))));
    }
    const std::string stem = upper.substr(0, upper.find('.'));
    return "@echo off\r\n"
           "rem " + stem + ": a textshow presentation. TEXTFM.COM, its FM music driver,\r\n"
           "rem stays resident (loaded already, it says so and is kept).\r\n" +
           std::string(kDosDriverName) + "\r\n" + upper + "\r\n";
}

}  // namespace author
