#pragma once

// A source file held as its lines, for the tests of a parser that spoil one
// line of a valid source at a time and check the line number it reports.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The source: every line followed by `ending`.
inline std::string join(const std::vector<std::string>& lines, std::string_view ending = "\n") {
    std::string source;
    for (const std::string& line : lines) {
        source += line;
        source += ending;
    }
    return source;
}

// The line of the source at 1-based `number`.
inline std::string& line(std::vector<std::string>& lines, std::size_t number) { return lines.at(number - 1); }

}  // namespace testing_support
